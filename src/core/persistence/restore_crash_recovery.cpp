#include "core/persistence/restore_crash_recovery.h"

#include "core/async/worker.h"
#include "core/persistence/restore_areas.h"
#include "core/persistence/restore_staging_journal.h"
#include "core/platform/file_system.h"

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

}  // namespace

int RestoreCrashRecovery::recoverNow(const ProjectPackage& package) {
  int actions = 0;
  const std::optional<RestoreStagingJournal> journal = RestoreStagingJournal::load(package);
  if (!journal) {
    const QString file = RestoreStagingJournal::journalPathFor(package);
    if (fs::exists(file)) fs::removeFile(file);
    for (const QString& area : kRestoreAreas) {
      const QString live = restoreLiveEntityFor(package, area);
      const QString leftover = restoreStagingPathOf(live);
      if (fs::exists(leftover)) {
        fs::removeRecursive(leftover);
        ++actions;
      }
      actions += putBackDisplacedOriginal(live);
    }
    return actions;
  }

  for (const QString& area : journal->journaledAreas()) {
    const QString live = restoreLiveEntityFor(package, area);
    const QString staged = journal->stagedPath(area);
    if (journal->stagedMatches(area)) {
      placeStagedEntity(live, staged);
      ++actions;
      continue;
    }
    if (fs::exists(staged)) {
      fs::removeRecursive(staged);
      ++actions;
    }
    actions += putBackDisplacedOriginal(live);
  }
  journal->consume();
  return actions;
}

QCoro::Task<int> RestoreCrashRecovery::recover(ProjectPackage package) {
  auto work = [package] { return recoverNow(package); };
  co_return co_await async::runOnWorker(std::move(work));
}

}  // namespace zelk
