#pragma once
// Makes new, empty project packages under one projects root: folders, a
// creation marker, the database and the manifest. The caller registers the
// project afterwards; registering removes the marker.
#include "core/project_package/project_package.h"

#include <QString>

#include <functional>
#include <qcoro/qcorotask.h>

namespace zelk {

class Clock;

class ProjectPackageService {
 public:
  static inline const QString kApplicationVersion = QStringLiteral("1.2.0-rc.1");

  using DatabaseCreator = std::function<void(const QString& databaseFile)>;

  // `createDatabase` defaults to creating an empty project database at the
  // current schema.
  ProjectPackageService(QString projectsRoot, const Clock& clock, QString applicationVersion = kApplicationVersion,
                        DatabaseCreator createDatabase = {});

  // On failure the package folder is deleted with everything in it and the
  // error is raised unchanged.
  QCoro::Task<ProjectPackage> create(QString description, QString name) const;

  const QString& projectsRoot() const { return m_projectsRoot; }

 private:
  QString m_projectsRoot;
  const Clock* m_clock;
  QString m_applicationVersion;
  DatabaseCreator m_createDatabase;
};

}  // namespace zelk
