#include "features/project_resilience/data/project_resilience_repository.h"

#include "database/project/project_database.h"

namespace zelk {

using db::CacheEntriesTable;
using db::ExternalFilesTable;
using db::ProjectBackupsTable;

ProjectResilienceRepository::ProjectResilienceRepository(ProjectDatabase& database) : m_database(database) {}

sql::BoundTable<ProjectBackupsTable>& ProjectResilienceRepository::projectBackups() {
  return m_database->projectBackups();
}

sql::BoundTable<ExternalFilesTable>& ProjectResilienceRepository::externalFiles() {
  return m_database->externalFiles();
}

sql::BoundTable<CacheEntriesTable>& ProjectResilienceRepository::cacheEntries() { return m_database->cacheEntries(); }

std::vector<db::ProjectBackup> ProjectResilienceRepository::backupsFor(const QString& projectId) {
  return projectBackups().select(
      {.where = ProjectBackupsTable::projectId.equals(projectId), .orderBy = {ProjectBackupsTable::createdAt.desc()}});
}

std::vector<db::ExternalFile> ProjectResilienceRepository::externalFor(const QString& projectId) {
  return externalFiles().select({.where = ExternalFilesTable::projectId.equals(projectId)});
}

void ProjectResilienceRepository::addBackup(const db::ProjectBackupsCompanion& row) { m_database->insert(row); }

void ProjectResilienceRepository::removeBackup(const QString& id) {
  projectBackups().deleteWhere(ProjectBackupsTable::id.equals(id));
}

void ProjectResilienceRepository::clearCache() { cacheEntries().deleteWhere(sql::Expr{}); }

ProjectResilienceRepository& resilienceRepositoryOf(ProjectDatabase& database) {
  return database.attached<ProjectResilienceRepository>();
}

}  // namespace zelk
