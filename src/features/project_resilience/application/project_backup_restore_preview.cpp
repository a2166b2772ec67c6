/*
 * Sorts a backup by its database schema version, measured against the one this application is
 * built for. The project's own version is carried along for the caller's message and has no part
 * in the verdict. A blocked backup is returned, not thrown, so the caller must refuse it.
 */
#include "features/project_resilience/application/project_backup_restore_preview.h"

#include "core/errors.h"
#include "core/platform/paths.h"
#include "database/project/project_database.h"

#include <QFileInfo>

namespace zelk {

RestorePreviewReport ProjectBackupRestorePreview::compute(const QString& backupFolder, const ProjectPackage& package) {
  const QString manifest = paths::join(backupFolder, QStringLiteral("project.json"));
  const QString database = paths::join(backupFolder, QStringLiteral("project.db"));
  if (!QFileInfo::exists(manifest) || !QFileInfo::exists(database)) {
    throw StateError(QStringLiteral("Backup is incomplete: manifest or database missing"));
  }
  const std::optional<int> backupVersion = readProjectDatabaseSchemaVersion(database);
  if (!backupVersion) throw StateError(QStringLiteral("Backup database has no readable schema version"));

  RestorePreviewReport report;
  report.backupName = paths::baseName(paths::normalize(backupFolder));
  // May stay empty: an unreadable project database does not stop the check.
  report.currentSchemaVersion = readProjectDatabaseSchemaVersion(package.databaseFile());
  report.backupSchemaVersion = *backupVersion;
  // With an application schema of 7, a backup at 5 gives migrationForward, 7 gives current and 8
  // gives blocked.
  if (*backupVersion < ProjectDatabase::kSchemaVersion) {
    report.compatibility = RestoreCompatibility::migrationForward;
  } else if (*backupVersion == ProjectDatabase::kSchemaVersion) {
    report.compatibility = RestoreCompatibility::current;
  } else {
    report.compatibility = RestoreCompatibility::blocked;
  }
  return report;
}

}  // namespace zelk
