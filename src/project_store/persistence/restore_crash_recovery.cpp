#include "project_store/persistence/restore_crash_recovery.h"

#include "core/async/worker.h"
#include "core/errors.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"
#include "project_store/persistence/backup_exceptions.h"
#include "project_store/persistence/disk_flush.h"
#include "project_store/persistence/project_backup_service.h"
#include "project_store/persistence/restore_areas.h"
#include "project_store/persistence/restore_staging_journal.h"

#include <QFile>

#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace zelk {

namespace {

// A crash between moving the live entity aside and moving the staged one
// in leaves the live place empty. When that area is not rolled forward,
// the original goes back instead of leaving the package without it.
int putBackDisplacedOriginal(const QString& live) {
  if (fs::exists(live) || !fs::exists(restoreOldPathOf(live))) return 0;
  restoreDisplacedOriginal(live);
  return 1;
}

// A journaled area whose staged copy is gone was swapped in. A crash while
// the displaced original was being deleted leaves the rest of it behind;
// the live entity is the restored one, so the remains go.
int finishSwap(const QString& live) {
  const QString old = restoreOldPathOf(live);
  if (!fs::exists(live) || !fs::exists(old)) return putBackDisplacedOriginal(live);
  fs::removeRecursive(old);
  flushFolder(paths::dirName(live));
  return 1;
}

int removeLeftovers(const ProjectPackage& package) {
  int actions = 0;
  const QString file = RestoreStagingJournal::journalPathFor(package);
  if (fs::exists(file)) fs::removeFileInside(package.root(), file);
  for (const QString& area : kRestoreAreas) {
    const QString live = restoreLiveEntityFor(package, area);
    const QString leftover = restoreStagingPathOf(live);
    if (fs::exists(leftover) || fs::exists(restoreOldPathOf(live))) refuseLinkedAreaFolders(package);
    if (fs::exists(leftover)) {
      fs::removeRecursive(leftover);
      ++actions;
    }
    actions += putBackDisplacedOriginal(live);
  }
  return actions;
}

bool namesText(const Json& object, const char* key, const QString& value) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() && toQString(found->get<std::string>()) == value;
}

// A rollback makes every area equal to the emergency backup, so the journal
// may name only a whole backup this project made: a folder right inside its
// own `backups` folder (neither a link), whose `backup.json` names that
// folder and this project, with the manifest and database copies beside it.
// Any other folder of the package would replace the project with whatever
// it holds.
bool isOwnCompleteBackup(const ProjectPackage& package, const QString& folder) {
  const QString backups = package.backupDirectory();
  if (!fs::isRealDirectory(backups) || paths::dirName(folder) != paths::canonicalize(backups)) return false;
  if (!fs::isRealDirectory(folder)) return false;
  for (const char* name : {"project.json", "project.db"}) {
    if (!fs::isRegularFile(folder + QLatin1Char('/') + QLatin1String(name))) return false;
  }
  Json metadata;
  try {
    metadata = parseJson(fs::readFile(folder + QLatin1Char('/') + ProjectBackupService::kMetadataFile));
  } catch (const ZelkException&) {
    return false;
  }
  return metadata.is_object() && namesText(metadata, "id", paths::baseName(folder)) &&
         namesText(metadata, "projectId", package.projectId());
}

// Undoes a restore that was being rolled back, or could not be finished:
// every area goes back to the emergency backup. Each step can be repeated,
// so a rollback cut short is simply run again.
int rollBack(const RestoreStagingJournal& journal) {
  const ProjectPackage& package = journal.package();
  const std::optional<QString> emergency = journal.emergencyBackup();
  // Rolling back from a backup that is gone would empty the project.
  if (emergency && !isOwnCompleteBackup(package, *emergency)) {
    throw BackupIntegrityException(QStringLiteral("Backup is incomplete"));
  }
  for (const QString& area : journal.journaledAreas()) restoreDisplacedOriginal(restoreLiveEntityFor(package, area));
  if (emergency) {
    for (const QString& area : kRestoreAreas) restoreAreaFromBackup(package, area, *emergency);
  }
  for (const QString& area : journal.journaledAreas()) fs::removeRecursive(journal.stagedPath(area));
  journal.consume();
  return static_cast<int>(journal.journaledAreas().size());
}

}  // namespace

int RestoreCrashRecovery::recoverNow(const ProjectPackage& package) {
  std::optional<RestoreStagingJournal> journal = RestoreStagingJournal::load(package);
  if (!journal) return removeLeftovers(package);
  refuseLinkedAreaFolders(package);
  if (journal->isRollback()) return rollBack(*journal);

  // A staged copy that is there but no longer matches cannot be placed.
  // Placing the others would mix the two states, so with an emergency
  // backup to go back to the whole restore is undone.
  std::map<QString, bool> matches;
  bool damaged = false;
  for (const QString& area : journal->journaledAreas()) {
    matches[area] = journal->stagedMatches(area);
    if (!matches[area] && fs::exists(journal->stagedPath(area))) damaged = true;
  }
  if (damaged && journal->emergencyBackup()) {
    journal->recordRollback();
    return rollBack(*journal);
  }

  int actions = 0;
  for (const QString& area : journal->journaledAreas()) {
    const QString live = restoreLiveEntityFor(package, area);
    const QString staged = journal->stagedPath(area);
    if (matches[area]) {
      placeStagedEntity(live, staged);
      ++actions;
      continue;
    }
    if (fs::exists(staged)) {
      fs::removeRecursive(staged);
      ++actions;
      actions += putBackDisplacedOriginal(live);
    } else {
      actions += finishSwap(live);
    }
  }
  journal->consume();
  return actions;
}

QCoro::Task<int> RestoreCrashRecovery::recover(ProjectPackage package) {
  auto work = [package] { return recoverNow(package); };
  co_return co_await async::runOnWorker(std::move(work));
}

}  // namespace zelk
