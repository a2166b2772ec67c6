#pragma once
// Which files under `assets/` the project still uses, and moving the rest to
// the project trash. A file counts as used when a database value names it
// (package-relative "assets/..." or an absolute path inside the package, as
// thumbnails are stored) or when it lies in a poster folder
// (`assets/asset_posters/`), whose documents name their images themselves.
// One set drives both the orphan count and the move.
#include "database/project/project_database_handle.h"
#include "project_store/project_package/project_package.h"

#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

namespace zelk {

class ProjectDatabase;

class OrphanedAssetService {
 public:
  static inline const QString kPosterFolder = QStringLiteral("assets/asset_posters");

  // The database must outlive every call.
  OrphanedAssetService(ProjectDatabase& database, ProjectPackage package);

  // Package-relative "/" paths. Tables and columns come from the schema and
  // enter statements as quoted identifiers.
  QCoro::Task<QSet<QString>> referencedAssetPaths() const;
  // Files under `assets/` (links not followed) that are not referenced.
  QCoro::Task<QSet<QString>> orphanedAssetPaths() const;
  // Moves every orphaned file to the trash (records without an entity id)
  // and gives how many went.
  QCoro::Task<int> moveOrphansToTrash() const;

 private:
  ProjectDatabaseHandle m_database;
  ProjectPackage m_package;
};

}  // namespace zelk
