// The scene autosave killed before each change it makes to the disk: after
// the next start the editor's text is never lost. Until the save has
// committed, the journal offers the newest staged text; once it has, the
// journal entry is gone or holds the stored draft.
#include "core/platform/timer_source.h"
#include "crash_harness.h"
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "features/story/data/story_repository_impl.h"
#include "project_store/persistence/durable_draft_journal.h"
#include "support/async/blocking_wait.h"

#include <gtest/gtest.h>

#include <QFile>

#include <iostream>

namespace zelk::testing {
namespace {

const QString kAutosaveScene = QStringLiteral("scene-1");
const QString kStoredBefore = QStringLiteral("The stored text");
const QString kTyped = QStringLiteral("The stored text, typed on");

struct DraftsFound {
  QString stored;   // the draft row's text, "-" without one
  QString pending;  // the scene's journal entry, "-" without one
};

DraftsFound draftsOf(const ProjectPackage& package, const Clock& clock) {
  DraftsFound found{QStringLiteral("-"), QStringLiteral("-")};
  {
    const std::unique_ptr<ProjectDatabase> database = ProjectDatabaseService().open(package.databaseFile());
    if (const auto draft = StoryRepositoryImpl(*database, package.projectId(), clock).getSceneDraft(kAutosaveScene)) {
      found.stored = *draft;
    }
    database->close();
  }
  DurableDraftJournal journal(package.recoveryDirectory() + QStringLiteral("/draft-journal"), clock,
                              TimerSource::system());
  for (const PendingDraftEntry& entry : blockingWait(journal.pendingEntries())) {
    if (entry.sceneId == kAutosaveScene) found.pending = entry.corrupt ? QStringLiteral("(corrupt)") : entry.content;
  }
  return found;
}

// Whether the run made the rename that publishes the scene's journal entry
// before it was killed (the line before "KILLED" is the change not made).
bool stagedBeforeTheKill(const ChildRun& run) {
  const qsizetype killed = run.trace.indexOf(QStringLiteral("KILLED"));
  const qsizetype made = killed < 0 ? run.trace.size() : killed - 1;
  for (qsizetype i = 0; i < made; ++i) {
    const QString& line = run.trace[i];
    if (line.contains(QStringLiteral(" rename ")) && line.endsWith(QStringLiteral("/draft-journal/scene-1.json"))) {
      return true;
    }
  }
  return false;
}

// A registered project whose scene holds the stored text, kept as pristine.
ProjectPackage storedSceneFixture(CrashHarness& h) {
  const ProjectPackage package = h.createProject(h.root(), QStringLiteral("Saga"));
  h.registerProject(package);
  {
    const std::unique_ptr<ProjectDatabase> database = ProjectDatabaseService().open(package.databaseFile());
    StoryRepositoryImpl(*database, package.projectId(), h.clock()).saveSceneDraft(kAutosaveScene, kStoredBefore);
    database->close();
  }
  h.keepAsPristine();
  return package;
}

TEST(AutosaveCrashTest, TheTypedTextSurvivesEveryKillPoint) {
  CrashHarness h;
  const ProjectPackage package = storedSceneFixture(h);
  const QStringList arguments{"autosave", package.root(), package.projectId(), kAutosaveScene, kTyped};

  h.resetToPristine();
  const ChildRun uncut = h.runChild(arguments, 0);
  ASSERT_EQ(uncut.outcome(), QStringLiteral("done")) << uncut.output.toStdString();
  h.stateAfterNextStart();
  const DraftsFound after = draftsOf(package, h.clock());
  EXPECT_EQ(after.stored, kTyped);
  EXPECT_EQ(after.pending, QStringLiteral("-"));

  const long changes = uncut.changes();
  ASSERT_GT(changes, 0);
  QStringList failures;
  const std::vector<long> points = CrashHarness::chooseKillPoints(uncut.trace, changes, CrashHarness::kKillPointBudget);
  std::cout << "[ crash    ] autosave: " << changes << " changes, " << points.size() << " kill points run" << std::endl;
  int staged = 0;
  for (const long k : points) {
    h.resetToPristine();
    const ChildRun run = h.runChild(arguments, k);
    if (!run.killed) {
      failures << QStringLiteral("%1: not killed (%2)").arg(k).arg(run.output.right(200));
      continue;
    }
    h.stateAfterNextStart();
    const DraftsFound found = draftsOf(package, h.clock());
    bool sound = false;
    if (found.stored == kTyped) {
      sound = found.pending == QStringLiteral("-") || found.pending == kTyped;
    } else if (found.stored == kStoredBefore) {
      staged += stagedBeforeTheKill(run) ? 1 : 0;
      // Renamed into its entry, the text is there; before that it is there
      // once its temporary file was written whole, and not otherwise.
      sound = found.pending == kTyped || (!stagedBeforeTheKill(run) && found.pending == QStringLiteral("-"));
    }
    if (!sound) failures << QStringLiteral("%1: stored \"%2\", journal \"%3\"").arg(k).arg(found.stored, found.pending);
  }
  EXPECT_GT(staged, 0) << "no kill point fell between the staging and the save";
  EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

// A logout sends SIGTERM a moment after the last keystroke, long before the
// debounce would save it: the text is in the database at the next start and
// nothing is left to recover.
TEST(AutosaveCrashTest, TextTypedBeforeASigtermIsStoredByTheSessionsClose) {
  CrashHarness h;
  const ProjectPackage package = storedSceneFixture(h);
  h.resetToPristine();
  const ChildRun run =
      h.runChild({"autosave-sigterm", package.root(), package.projectId(), kAutosaveScene, kTyped}, 0);
  ASSERT_EQ(run.outcome(), QStringLiteral("done")) << run.output.toStdString();
  h.stateAfterNextStart();
  const DraftsFound found = draftsOf(package, h.clock());
  EXPECT_EQ(found.stored, kTyped);
  EXPECT_EQ(found.pending, QStringLiteral("-"));
  EXPECT_FALSE(QFile::exists(package.lockFile())) << "the session was closed, not abandoned";
}

}  // namespace
}  // namespace zelk::testing
