// Text typed on a poster and journaled through the open session, the
// process killed before each change that makes to the disk and right after
// the last: the next open of the project finds the whole text with what its
// field stored before, or, killed before the entry was in place, nothing;
// never a part of it.
#include "crash_harness.h"
#include "core/platform/file_system.h"
#include "project_store/persistence/kept_edits.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_manager.h"
#include "support/async/blocking_wait.h"

#include <gtest/gtest.h>

#include <QDir>

#include <iostream>

namespace zelk::testing {
namespace {

const QString kPosterTarget = QStringLiteral("poster/w1/subtitle");
const QString kPosterTyped = QStringLiteral("Arsenal of the northern wind");
const QString kPosterBase = QStringLiteral("Arsenal");

// What the next open takes back, as "target|text|base" lines; the journal
// is empty afterwards and the app's record holds what was taken.
QStringList takenBackAtTheNextOpen(CrashHarness& h, const ProjectPackage& package) {
  ProjectSessionManager::Setup setup;
  setup.clock = &h.clock();
  ProjectSessionManager manager(std::move(setup));
  const std::shared_ptr<ProjectSession> session = blockingWait(manager.open(package));
  const QString folder = h.work() + QStringLiteral("/kept-edits");
  fs::removeRecursiveQuietly(folder);
  QStringList taken;
  for (const KeptEdit& edit : blockingWait(KeptEdits::takeBack(session, folder, h.clock().now()))) {
    taken << edit.target + QLatin1Char('|') + edit.text + QLatin1Char('|') + edit.base.value_or(QStringLiteral("?"));
  }
  const QStringList left =
      QDir(ProjectSession::editJournalFolder(package)).entryList(QStringList{QStringLiteral("*.json")}, QDir::Files);
  if (!left.isEmpty()) taken << QStringLiteral("left in the journal: ") + left.join(QLatin1Char(','));
  blockingWait(session->close());
  return taken;
}

TEST(PosterJournalCrashTest, TheTypedTextIsWholeOrNotYetTypedAtEveryKillPoint) {
  CrashHarness h;
  const ProjectPackage package = h.createProject(h.root(), QStringLiteral("Saga"));
  h.registerProject(package);
  h.keepAsPristine();
  const QStringList arguments{"journal-edit", package.root(), package.projectId(), kPosterTarget, kPosterTyped, kPosterBase};
  const QStringList whole{kPosterTarget + QLatin1Char('|') + kPosterTyped + QLatin1Char('|') + kPosterBase};

  h.resetToPristine();
  const ChildRun uncut = h.runChild(arguments, 0);
  ASSERT_EQ(uncut.outcome(), QStringLiteral("done")) << uncut.output.toStdString();
  h.stateAfterNextStart();
  EXPECT_EQ(takenBackAtTheNextOpen(h, package), whole);

  const long changes = uncut.changes();
  ASSERT_GT(changes, 0);
  std::vector<long> points = CrashHarness::chooseKillPoints(uncut.trace, changes, CrashHarness::kKillPointBudget);
  // Right after the last change: the journal is all that is left.
  points.push_back(changes + 1);
  std::cout << "[ crash    ] journal-edit: " << changes << " changes, " << points.size() << " kill points run"
            << std::endl;
  QStringList failures;
  int foundWhole = 0;
  for (const long k : points) {
    h.resetToPristine();
    const ChildRun run = h.runChild(arguments, k);
    if (!run.killed) {
      failures << QStringLiteral("%1: not killed (%2)").arg(k).arg(run.output.right(200));
      continue;
    }
    h.stateAfterNextStart();
    const QStringList taken = takenBackAtTheNextOpen(h, package);
    if (taken == whole) {
      ++foundWhole;
    } else if (!taken.isEmpty()) {
      failures << QStringLiteral("%1: %2").arg(k).arg(taken.join(QStringLiteral(" / ")));
    }
  }
  EXPECT_GT(foundWhole, 0) << "no kill point left the typed text";
  EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace zelk::testing
