#pragma once
// Makes new, empty project packages under one projects root: a creation
// marker first, then the folders, the database and the manifest last. The
// caller registers the project afterwards; registering removes the marker.
#include "project_store/project_package/project_package.h"

#include <QString>
#include <QStringList>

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
  // error is raised unchanged. The work runs on a worker, `createDatabase`
  // included.
  QCoro::Task<ProjectPackage> create(QString description, QString name) const;

  const QString& projectsRoot() const { return m_projectsRoot; }

  // The folders a creation makes inside the package, relative to its root,
  // in the order made.
  static const QStringList& creationFolders();
  // True only for a creation provably cut short: the package holds nothing
  // a creation does not make, it is empty or holds its creation marker (no
  // creation at work holds that marker), and its manifest, written last, is
  // missing or cut short. The caller makes sure no registry entry names it.
  static bool isUnfinishedCreation(const ProjectPackage& package);
  // Deletes such a package, its marker last, so that a deletion cut short
  // is still recognised.
  static void removeUnfinishedCreation(const ProjectPackage& package);

 private:
  QString m_projectsRoot;
  const Clock* m_clock;
  QString m_applicationVersion;
  DatabaseCreator m_createDatabase;
};

}  // namespace zelk
