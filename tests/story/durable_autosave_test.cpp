// The scene autosave with fake timers over a real draft journal: staging
// per edit, one debounced save, acknowledgement only of what was saved,
// edits of several scenes kept apart, external writes, and the save status.
#include "core/async/completer.h"
#include "core/async/launch.h"
#include "core/errors.h"
#include "core/platform/file_system.h"
#include "features/story/application/durable_autosave_coordinator.h"
#include "features/story/domain/draft_save_state.h"
#include "project_store/persistence/durable_draft_journal.h"
#include "project_store/persistence/unsaved_edits_error.h"
#include "support/async/blocking_wait.h"
#include "support/async/fake_timer_source.h"
#include "support/fake_clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>
#include <map>

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

using namespace std::chrono_literals;

// The database side of the autosave: what was stored per scene, every call,
// an optional gate that holds a save, and scripted failures.
struct StoredDrafts {
  std::map<QString, QString> drafts;
  QStringList calls;
  int failures = 0;
  std::optional<Completer<void>> gate;
};

QCoro::Task<void> saveInto(StoredDrafts* store, QString sceneId, QString content) {
  store->calls << sceneId + QLatin1Char(':') + content;
  if (store->gate) {
    const SharedFuture<void> opened = store->gate->future();
    co_await opened;
  }
  if (store->failures > 0) {
    --store->failures;
    throw StateError(QStringLiteral("disk full"));
  }
  store->drafts[sceneId] = content;
}

class AutosaveTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  DurableAutosaveCoordinator::Callbacks callbacks() {
    return {
        .onError = [this](const QString& scene, const QString& content,
                          std::exception_ptr error) {
          try {
            std::rethrow_exception(error);
          } catch (const ZelkException& e) {
            events << QStringLiteral("error %1:%2 %3").arg(scene, content, e.message());
          }
        },
        .onSaved = [this](const QString& scene, const QString& content) { events << "saved " + scene + ":" + content; },
        .onSaveStarted = [this](const QString& scene,
                                const QString& content) { events << "started " + scene + ":" + content; },
    };
  }

  void edit(const QString& scene, const QString& content) { blockingWait(coordinator.onDraftChanged(scene, content)); }
  void advance(std::chrono::milliseconds duration) {
    timers.advance(duration);
    drainEvents();
  }
  // The journal entry's text, or "-" when there is none.
  QString entry(const QString& scene) {
    for (const PendingDraftEntry& e : blockingWait(journal.pendingEntries())) {
      if (e.sceneId == scene) return e.content;
    }
    return QStringLiteral("-");
  }

  QTemporaryDir dir;
  FakeClock clock;
  FakeTimerSource timers;
  int stagings = 0;
  DurableDraftJournal journal{dir.path() + QStringLiteral("/recovery/draft-journal"), clock, timers,
                              [this](const QString& from, const QString& to) {
                                ++stagings;
                                fs::renamePath(from, to);
                              }};
  StoredDrafts store;
  QStringList events;
  DurableAutosaveCoordinator coordinator{
      [this](QString scene, QString content) { return saveInto(&store, std::move(scene), std::move(content)); },
      &journal, timers, callbacks()};
};

TEST_F(AutosaveTest, EditsWithinTheDebounceAreStagedEachAndSavedOnce) {
  blockingWait(coordinator.saveNow());
  EXPECT_TRUE(events.isEmpty()) << "nothing pending, nothing saved";
  edit("a", "x");
  advance(400ms);
  edit("a", "xy");
  advance(400ms);
  edit("a", "xyz");
  EXPECT_EQ(stagings, 3);
  advance(1499ms);
  EXPECT_TRUE(store.calls.isEmpty());
  EXPECT_EQ(entry("a"), "xyz");
  advance(1ms);
  EXPECT_EQ(store.calls, QStringList{"a:xyz"});
  EXPECT_EQ(events, (QStringList{"started a:xyz", "saved a:xyz"}));
  EXPECT_EQ(entry("a"), "-");
  EXPECT_FALSE(coordinator.hasPendingEdits());
  advance(5000ms);
  EXPECT_EQ(store.calls.size(), 1);
}

TEST_F(AutosaveTest, AnEditDuringARunningSaveKeepsItsEntryAndStaysPending) {
  edit("a", "one");
  store.gate.emplace();
  advance(1500ms);
  ASSERT_TRUE(coordinator.isSaving());
  edit("a", "two");
  store.gate->complete();
  store.gate.reset();
  drainEvents();
  EXPECT_EQ(store.drafts["a"], "one");
  EXPECT_EQ(entry("a"), "two");
  EXPECT_EQ(coordinator.pendingContent("a"), QStringLiteral("two"));
  advance(1500ms);
  EXPECT_EQ(store.calls, (QStringList{"a:one", "a:two"}));
  EXPECT_EQ(entry("a"), "-");
  EXPECT_EQ(coordinator.pendingContent("a"), std::nullopt);
}

// Emptying a scene must survive a crash before its save like any edit, so
// the entry holds the blank text, not the older words.
TEST_F(AutosaveTest, ABlankEditIsStagedAsClearedAndItsSaveRemovesTheEntry) {
  edit("a", "text");
  edit("a", "  \n");
  EXPECT_EQ(stagings, 2);
  EXPECT_EQ(entry("a"), "  \n");
  advance(1500ms);
  EXPECT_EQ(store.drafts["a"], "  \n");
  EXPECT_EQ(entry("a"), "-");
}

TEST_F(AutosaveTest, AFailedSaveKeepsEntryAndEditAndWaitsForTheNextRequest) {
  store.failures = 1;
  edit("a", "x");
  advance(1500ms);
  EXPECT_EQ(events, (QStringList{"started a:x", "error a:x disk full"}));
  EXPECT_EQ(entry("a"), "x");
  EXPECT_EQ(coordinator.pendingContent("a"), QStringLiteral("x"));
  advance(60s);
  EXPECT_EQ(store.calls.size(), 1) << "not retried by itself";
  blockingWait(coordinator.saveNow());
  EXPECT_EQ(store.calls, (QStringList{"a:x", "a:x"}));
  EXPECT_EQ(entry("a"), "-");
  EXPECT_FALSE(coordinator.hasPendingEdits());
}

// The final save tells apart an edit the journal holds from one it could
// not take (a full disk refuses both writes): only the first is kept.
TEST_F(AutosaveTest, AFailedFinalSaveSaysWhetherTheJournalKeptTheEdit) {
  const auto finalSave = [this]() -> QString {
    try {
      blockingWait(coordinator.flush());
    } catch (const UnkeptEditsError& error) {
      return "not kept: " + error.message();
    } catch (const StateError& error) {
      return "kept: " + error.message();
    }
    return "saved";
  };
  store.failures = 100;
  edit("a", "journaled");
  EXPECT_EQ(finalSave(), "kept: disk full");
  // The journal's folder cannot be made: the next edit is in memory only.
  fs::removeRecursive(dir.path() + QStringLiteral("/recovery"));
  fs::writeFileSynced(dir.path() + QStringLiteral("/recovery"), "in the way");
  edit("a", "only typed");
  EXPECT_EQ(finalSave(), "not kept: disk full");
  EXPECT_EQ(coordinator.pendingContent("a"), QStringLiteral("only typed"));
  store.failures = 0;
  EXPECT_EQ(finalSave(), "saved");
  EXPECT_EQ(store.drafts["a"], "only typed");
}

// A journal folder that is a link is refused by every call, acknowledging
// included; the database still takes the text, and that is a save.
TEST_F(AutosaveTest, AnEditTheJournalRefusedIsSavedOnceTheDatabaseHoldsIt) {
  const QString outside = dir.path() + QStringLiteral("/Documents");
  ASSERT_TRUE(QDir().mkpath(outside));
  ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/recovery")));
  ASSERT_TRUE(QFile::link(outside, dir.path() + QStringLiteral("/recovery/draft-journal")));
  edit("a", "x");
  ASSERT_EQ(events.size(), 1);
  EXPECT_TRUE(events.first().startsWith("error a:x Refused to follow a symbolic link")) << events.first().toStdString();
  advance(1500ms);
  EXPECT_EQ(store.drafts["a"], "x");
  EXPECT_EQ(events.mid(1), (QStringList{"started a:x", "saved a:x"}));
  EXPECT_FALSE(coordinator.hasPendingEdits());
  EXPECT_TRUE(QDir(outside).isEmpty());
}

TEST_F(AutosaveTest, DisposeSavesAnEditAtOnce) {
  edit("a", "x");
  blockingWait(coordinator.dispose());
  EXPECT_EQ(store.calls, QStringList{"a:x"});
  EXPECT_EQ(timers.pendingCount(), 0u);
  EXPECT_EQ(entry("a"), "-");
}

TEST_F(AutosaveTest, DisposeDuringARunningSaveSavesTheNewerEditToo) {
  edit("a", "one");
  store.gate.emplace();
  advance(1500ms);
  edit("a", "two");
  auto disposing = coordinator.dispose();
  store.gate->complete();
  store.gate.reset();
  blockingWait(std::move(disposing));
  EXPECT_EQ(store.calls, (QStringList{"a:one", "a:two"}));
  EXPECT_EQ(entry("a"), "-");
}

// A screen closed right after a keystroke: the final save waits for the
// edit's stage, saves it, and nothing is saved or scheduled after it.
TEST_F(AutosaveTest, DisposeWhileAnEditIsStagingSavesItAndLeavesNothingToRunAfterwards) {
  QCoro::Task<void> staging = coordinator.onDraftChanged(QStringLiteral("a"), QStringLiteral("last words"));
  blockingWait(coordinator.dispose());
  EXPECT_EQ(store.calls, QStringList{"a:last words"});
  EXPECT_EQ(entry("a"), "-");
  blockingWait(std::move(staging));
  drainEvents();
  EXPECT_EQ(timers.pendingCount(), 0u);
  advance(5000ms);
  EXPECT_EQ(store.calls, QStringList{"a:last words"});
}

// A screen can go while an edit's journal stage is still on a worker: the
// stage then finishes without the gone screen's timers, and its entry stays
// for recovery.
TEST_F(AutosaveTest, AStageFinishingAfterItsCoordinatorIsGoneTouchesNothingOfIt) {
  auto ownTimers = std::make_unique<FakeTimerSource>();
  auto gone = std::make_unique<DurableAutosaveCoordinator>(
      [this](QString scene, QString content) { return saveInto(&store, std::move(scene), std::move(content)); },
      &journal, *ownTimers, callbacks());
  QCoro::Task<void> staging = gone->onDraftChanged(QStringLiteral("a"), QStringLiteral("late words"));
  gone.reset();
  ownTimers.reset();
  blockingWait(std::move(staging));
  drainEvents();
  EXPECT_EQ(entry("a"), "late words");
  EXPECT_TRUE(store.calls.isEmpty());
}

TEST_F(AutosaveTest, AnEditOfAnotherSceneNeverReplacesThePendingOne) {
  edit("a", "in a");
  advance(500ms);
  edit("b", "in b");
  EXPECT_EQ(coordinator.pendingContent("a"), QStringLiteral("in a"));
  advance(1500ms);
  EXPECT_EQ(store.drafts, (std::map<QString, QString>{{"a", "in a"}, {"b", "in b"}}));
  EXPECT_EQ(entry("a"), "-");
  EXPECT_EQ(entry("b"), "-");
  EXPECT_FALSE(coordinator.hasPendingEdits());
}

QCoro::Task<int> overwriteDraft(StoredDrafts* store, QString sceneId) {
  store->calls << QStringLiteral("write ") + sceneId;
  store->drafts[sceneId] = QStringLiteral("restored");
  co_return 42;
}

TEST_F(AutosaveTest, AnExternalWriteSavesThePendingEditFirstAndDropsItAfterwards) {
  edit("a", "typed");
  edit("b", "other");
  auto write = [this] { return overwriteDraft(&store, QStringLiteral("a")); };
  EXPECT_EQ(blockingWait(coordinator.aroundExternalDraftWrite(QStringLiteral("a"), write)), 42);
  EXPECT_EQ(store.calls, (QStringList{"a:typed", "write a"}));
  EXPECT_EQ(coordinator.pendingContent("a"), std::nullopt);
  EXPECT_EQ(coordinator.pendingContent("b"), QStringLiteral("other")) << "another scene's edit is left alone";
  advance(1500ms);
  EXPECT_EQ(store.calls, (QStringList{"a:typed", "write a", "b:other"}));
  EXPECT_EQ(store.drafts["a"], "restored");

  // A failing save: the write does not replace an edit held only by the
  // journal; once the edit is saved the write goes ahead, and the
  // overwritten text is still never saved over it.
  store.failures = 1;
  edit("a", "typed again");
  try {
    blockingWait(coordinator.aroundExternalDraftWrite(QStringLiteral("a"), write));
    ADD_FAILURE() << "the write must wait for the failed save";
  } catch (const StateError& error) {
    EXPECT_EQ(error.message(), QStringLiteral("disk full"));
  }
  EXPECT_EQ(store.calls.filter(QStringLiteral("write a")).size(), 1) << "no second write";
  EXPECT_EQ(coordinator.pendingContent("a"), QStringLiteral("typed again"));
  EXPECT_EQ(entry("a"), "typed again");
  EXPECT_EQ(blockingWait(coordinator.aroundExternalDraftWrite(QStringLiteral("a"), write)), 42);
  EXPECT_EQ(coordinator.pendingContent("a"), std::nullopt);
  advance(5000ms);
  EXPECT_EQ(store.drafts["a"], "restored");
}

// Sets TZ for the scope of a test and restores UTC afterwards.
class AutosaveTimeZone {
 public:
  explicit AutosaveTimeZone(const char* zone) {
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~AutosaveTimeZone() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
};

TEST(DraftSaveStateTest, TransitionsAndLabels) {
  const AutosaveTimeZone jakarta("Asia/Jakarta");
  const DateTime fivePastNine = DateTime::utcFromFields(2024, 3, 4, 2, 5, 59).toLocal();
  const DraftSaveState plain;
  EXPECT_EQ(plain.label(), "Belum tersimpan");
  EXPECT_EQ(plain.saveStarted().label(), "Menyimpan...");
  const DraftSaveState saved = plain.saveStarted().saved(fivePastNine, true);
  EXPECT_EQ(saved.label(), "Tersimpan 09:05");
  EXPECT_EQ(saved.edited(), DraftSaveState());
  EXPECT_EQ(plain.saveStarted().saved(fivePastNine, false), DraftSaveState());
  EXPECT_EQ(plain.saveStarted().saved(fivePastNine, false).label(), "Belum tersimpan");

  const DraftSaveState failed = plain.failed(QStringLiteral("Gagal menyimpan draf: disk full"));
  EXPECT_EQ(failed.label(), "Belum tersimpan");
  EXPECT_EQ(failed.edited(), failed) << "an edit keeps the error until a save succeeds";
  EXPECT_EQ(failed.saveStarted().error(), failed.error());
  EXPECT_EQ(failed.saveStarted().phase(), DraftSavePhase::saving);
  EXPECT_EQ(failed.saveStarted().saved(fivePastNine, true).error(), std::nullopt);
}

}  // namespace
}  // namespace zelk::testing
