#pragma once
// The resilience tools' access to their bookkeeping tables: the backups made
// from the resilience centre, the external files a project depends on (only
// counted) and the cache entries (only emptied). Calls are synchronous local
// work on the UI thread; database errors pass through unchanged.
#include "database/project/project_database_handle.h"
#include "database/project/tables/project_resilience.h"
#include "database/sql/bound_table.h"

#include <QString>

#include <vector>

namespace zelk {

class ProjectDatabase;

class ProjectResilienceRepository {
 public:
  // The database must outlive the repository; the database itself keeps one.
  explicit ProjectResilienceRepository(ProjectDatabase& database);

  sql::BoundTable<db::ProjectBackupsTable>& projectBackups();
  sql::BoundTable<db::ExternalFilesTable>& externalFiles();
  sql::BoundTable<db::CacheEntriesTable>& cacheEntries();

  // Newest first; backups with equal times come in no defined order.
  std::vector<db::ProjectBackup> backupsFor(const QString& projectId);
  std::vector<db::ExternalFile> externalFor(const QString& projectId);
  // A plain insert: an id that is already recorded fails.
  void addBackup(const db::ProjectBackupsCompanion& row);
  void removeBackup(const QString& id);
  // Every row, whatever its project.
  void clearCache();

 private:
  ProjectDatabaseHandle m_database;
};

// The one repository of `database`, built on first read and kept with it.
ProjectResilienceRepository& resilienceRepositoryOf(ProjectDatabase& database);

}  // namespace zelk
