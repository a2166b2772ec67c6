// What keeps the user's typing reaches the disk while every shared worker is
// taken and more jobs wait for one: a photograph wall, a backup or a parse
// queued first must not hold it, since a kill meanwhile loses the text.
#include "core/async/completer.h"
#include "core/async/worker.h"
#include "core/errors.h"
#include "core/platform/file_system.h"
#include "core/time/date_time.h"
#include "project_store/persistence/durable_draft_journal.h"
#include "project_store/persistence/kept_edits.h"
#include "support/async/blocking_wait.h"
#include "support/async/fake_timer_source.h"
#include "support/async/held_workers.h"
#include "support/async/wait_until.h"
#include "support/fake_clock.h"
#include "support/sync_probe.h"
#include "support/temp_folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <utility>
#include <optional>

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

// What stalled typed text on a disk shared with other writers: each write
// waited for its flushes, which wait behind every other writer's, before it
// was where the next start reads it. Here the step after the write is held
// (the journals' flush thread taken, or the entry's rename held open by
// another program): the text is written all the same, and a journal over
// the folder, as the next start after a kill opens it, reads it as the
// scene's newest text. Once let go, the entry holds it.
TEST(TypedTextWrites, AreWhereTheNextStartReadsThemWhileTheirFlushesAreHeld) {
  enum class Held { flushThread, rename };
  const struct {
    const char* name;
    Held held;
  } cases[] = {{"the journals' flush thread taken", Held::flushThread},
               {"the entry's rename held open", Held::rename}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("draft-journal"));
    const testing::FakeClock clock(DateTime::utcFromFields(2026, 5, 1, 12));
    testing::FakeTimerSource timers;
    bool renameHeld = false;
    DurableDraftJournal journal(folder, clock, timers, [&](const QString& from, const QString& to) {
      if (renameHeld) {
        throw FileSystemException(FileSystemErrorKind::AccessDenied, QStringLiteral("Cannot rename"), from,
                                  QStringLiteral("held open"));
      }
      fs::renamePath(from, to);
    });
    blockingWait(journal.stage(QStringLiteral("scene-1"), QStringLiteral("saved before")));

    std::optional<testing::HeldWorkers> flushes;
    if (c.held == Held::flushThread) {
      // Both of its threads, each in a flush that does not end.
      flushes.emplace(2, [](std::function<void()> job) {
        async::postToWorker(std::move(job), async::WorkerLane::journalFlushes);
      });
      ASSERT_TRUE(flushes->waitUntilRunning(2));
    } else {
      renameHeld = true;
    }
    const Completer<void> landed;
    QCoro::Task<void> write =
        journal.stage(QStringLiteral("scene-1"), QStringLiteral("typed while the disk is busy"), std::nullopt, landed);
    EXPECT_TRUE(testing::waitUntil([&] { return landed.isCompleted(); }, 10'000)) << "the write waited behind its flushes";
    DurableDraftJournal nextStart(folder);
    const std::vector<PendingDraftEntry> read = blockingWait(nextStart.pendingEntries());
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].content, QStringLiteral("typed while the disk is busy"));
    EXPECT_FALSE(write.isReady()) << "said flushed while its flush was held";

    if (flushes) flushes->release();
    renameHeld = false;
    timers.advance(std::chrono::milliseconds(10));
    blockingWait(std::move(write));
    EXPECT_TRUE(readTextFile(folder + QStringLiteral("/scene-1.json")).contains("typed while the disk is busy"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("scene-1.json")});
  }
}

// The first text of a project's journal makes the journal's folder, whose
// name must reach the disk before the entry is called flushed. That flush
// waits behind every other writer of the disk as any does: the text lands
// while it is held (the next start reads it), and the entry is flushed only
// after it.
TEST(TypedTextWrites, TheFirstTextLandsWhileTheFlushOfTheFolderItMakesIsHeld) {
  QTemporaryDir dir;
  const QString package = dir.filePath(QStringLiteral("first-text"));
  const QString folder = package + QStringLiteral("/recovery/draft-journal");
  ASSERT_TRUE(QDir().mkpath(package));
  testing::SyncProbe::Hold hold(QStringLiteral("/first-text/recovery"));
  DurableDraftJournal journal(folder, package);
  const Completer<void> landed;
  QCoro::Task<void> write =
      journal.stage(QStringLiteral("scene-1"), QStringLiteral("the project's first words"), std::nullopt, landed);
  EXPECT_TRUE(testing::waitUntil([&] { return landed.isCompleted(); }, 10'000))
      << "the write waited for the flush of the folder it made";
  DurableDraftJournal nextStart(folder, package);
  const std::vector<PendingDraftEntry> read = blockingWait(nextStart.pendingEntries());
  EXPECT_EQ(read.size(), 1u);
  if (!read.empty()) {
    EXPECT_EQ(read[0].content, QStringLiteral("the project's first words"));
  }
  EXPECT_TRUE(hold.waitForHeldFlush(std::chrono::seconds(10))) << "the folder's name is not flushed";
  EXPECT_FALSE(write.isReady()) << "said flushed before the folder's name was";

  hold.release();
  blockingWait(std::move(write));
  EXPECT_TRUE(readTextFile(folder + QStringLiteral("/scene-1.json")).contains("the project's first words"));
}

// A stage's temporary file is its text until the rename puts it in the
// entry. Another writer of the folder in this process, meeting it between
// its landing and its rename, must neither take it nor write over it: the
// stage ends without a failure and the scene's newest text is in its entry.
// Each case holds the journals' flush threads while the stage lands, does
// its step, and lets the flushes go.
TEST(TypedTextWrites, ALandedTextIsNotTakenFromUnderItsRename) {
  enum class Other { secondJournal, setAsideAskedBefore, forcedEnd };
  const struct {
    const char* name;
    Other other;
    const char* newest;  // the text the entry must hold
  } cases[] = {
      {"another journal over the folder stages the scene", Other::secondJournal, "typed in the screen opened again"},
      {"a set-aside asked before the stage ends after it landed", Other::setAsideAskedBefore,
       "typed while the drafts are set aside"},
      {"a forced end writes the scene's entry", Other::forcedEnd, "kept by the forced end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("draft-journal"));
    const testing::FakeClock clock(DateTime::utcFromFields(2026, 5, 1, 12));
    testing::FakeTimerSource timers;
    std::function<void()> beforeRename;
    DurableDraftJournal journal(folder, clock, timers, [&](const QString& from, const QString& to) {
      if (beforeRename) std::exchange(beforeRename, {})();
      fs::renamePath(from, to);
    });
    DurableDraftJournal other(folder, clock, timers);
    // Each has written once before, as the journal of a screen opened again
    // beside the one of the screen it replaced.
    blockingWait(other.stage(QStringLiteral("scene-2"), QStringLiteral("another scene's text")));
    blockingWait(other.acknowledge(QStringLiteral("scene-2")));
    blockingWait(journal.stage(QStringLiteral("scene-1"), QStringLiteral("left by an earlier session")));

    std::optional<testing::HeldWorkers> flushes;
    flushes.emplace(2, [](std::function<void()> job) {
      async::postToWorker(std::move(job), async::WorkerLane::journalFlushes);
    });
    ASSERT_TRUE(flushes->waitUntilRunning(2));
    std::optional<QCoro::Task<void>> setAside;
    if (c.other == Other::setAsideAskedBefore) setAside.emplace(other.setAsideEntries());

    const QString typed = c.other == Other::forcedEnd ? QStringLiteral("typed before the end") : QString::fromLatin1(c.newest);
    const Completer<void> landed;
    QCoro::Task<void> write = journal.stage(QStringLiteral("scene-1"), typed, std::nullopt, landed);
    ASSERT_TRUE(testing::waitUntil([&] { return landed.isCompleted(); }, 10'000));
    std::optional<QCoro::Task<void>> otherWrite;
    switch (c.other) {
      case Other::secondJournal: {
        const Completer<void> otherLanded;
        otherWrite.emplace(other.stage(QStringLiteral("scene-1"), QString::fromLatin1(c.newest), std::nullopt,
                                       otherLanded));
        ASSERT_TRUE(testing::waitUntil([&] { return otherLanded.isCompleted(); }, 10'000));
        break;
      }
      case Other::setAsideAskedBefore:
        // The set-aside ends before the stage renames its text.
        beforeRename = [&] { EXPECT_TRUE(testing::waitUntil([&] { return setAside->isReady(); }, 10'000)); };
        break;
      case Other::forcedEnd:
        DurableDraftJournal::stageNow(folder, dir.path(), QStringLiteral("scene-1"), QString::fromLatin1(c.newest),
                                      clock.now().toUtc().toIso8601String());
        break;
    }

    flushes->release();
    EXPECT_NO_THROW(blockingWait(std::move(write)));
    if (otherWrite) {
      EXPECT_NO_THROW(blockingWait(std::move(*otherWrite)));
    }
    if (setAside) blockingWait(std::move(*setAside));
    QFile entry(folder + QStringLiteral("/scene-1.json"));
    const QByteArray held = entry.open(QIODevice::ReadOnly) ? entry.readAll() : QByteArray("<no entry>");
    EXPECT_TRUE(held.contains(c.newest)) << held.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("scene-1.json")});
    if (setAside) {
      const std::vector<PendingDraftEntry> kept = blockingWait(other.keptEntries());
      EXPECT_EQ(kept.size(), 1u);
      if (!kept.empty()) {
        EXPECT_EQ(kept[0].content, QStringLiteral("left by an earlier session"));
      }
    }
  }
}

}  // namespace
}  // namespace zelk
