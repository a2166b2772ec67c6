// What keeps the user's typing reaches the disk while every shared worker is
// taken and more jobs wait for one: a photograph wall, a backup or a parse
// queued first must not hold it, since a kill meanwhile loses the text.
#include "core/async/worker.h"
#include "core/time/date_time.h"
#include "project_store/persistence/durable_draft_journal.h"
#include "project_store/persistence/kept_edits.h"
#include "support/async/blocking_wait.h"
#include "support/async/held_workers.h"
#include "support/async/wait_until.h"
#include "support/temp_folders.h"

#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::readTextFile;

TEST(TypedTextWrites, LandWhileEverySharedWorkerIsTakenAndMoreWait) {
  QTemporaryDir dir;
  const QString journalFolder = dir.filePath(QStringLiteral("draft-journal"));
  const QString keptFolder = dir.filePath(QStringLiteral("kept"));
  DurableDraftJournal journal(journalFolder);
  const DateTime now = DateTime::utcFromFields(2026, 5, 1, 12);
  const KeptEdit kept{QStringLiteral("poster/asset-1/title"), QStringLiteral("kept title"), std::nullopt};

  const struct {
    const char* name;
    std::function<QCoro::Task<void>()> write;
    std::function<void()> check;
  } cases[] = {
      {"a draft's typed text staged",
       [&] { return journal.stage(QStringLiteral("scene-1"), QStringLiteral("typed while pictures load")); },
       [&] {
         EXPECT_TRUE(readTextFile(journalFolder + QStringLiteral("/scene-1.json")).contains("typed while pictures load"));
       }},
      {"a draft emptied on purpose",
       [&] { return journal.stageCleared(QStringLiteral("scene-2"), QString()); },
       [&] { EXPECT_TRUE(readTextFile(journalFolder + QStringLiteral("/scene-2.json")).contains("\"content\":\"\"")); }},
      {"an edit kept for the next start",
       [&] { return KeptEdits::add(keptFolder, QStringLiteral("project-1"), QStringLiteral("Atlas"), kept, now); },
       [&] {
         EXPECT_TRUE(readTextFile(KeptEdits::recordFileOf(keptFolder, QStringLiteral("project-1"))).contains("kept title"));
       }},
      {"a kept edit stored and forgotten",
       [&] { return KeptEdits::forget(keptFolder, QStringLiteral("project-1"), kept, now); },
       [&] { EXPECT_FALSE(QFile::exists(KeptEdits::recordFileOf(keptFolder, QStringLiteral("project-1")))); }},
  };

  const std::size_t workers = async::workerThreadLimit();
  // Every shared worker held, and jobs queued behind them.
  testing::HeldWorkers held(workers * 2, [](std::function<void()> job) { async::postToWorker(std::move(job)); });
  ASSERT_TRUE(held.waitUntilRunning(workers));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QCoro::Task<void> write = c.write();
    // A guard, not a measurement: behind the held jobs it never ends.
    const bool landed = testing::waitUntil([&write] { return write.isReady(); }, 10'000);
    EXPECT_TRUE(landed) << "the write waited behind the shared workers";
    if (!landed) held.release();
    blockingWait(std::move(write));
    c.check();
  }
}

}  // namespace
}  // namespace zelk
