// The project status bar over a real project: where the user is and the
// live figures, which follow writes to the counted tables.
#include "features/workspace/presentation/project_status_bar.h"
#include "features/workspace/presentation/workspace_status_bar.h"
#include "features/workspace_contract/application/workspace_tab_controller.h"
#include "project_store/selection/selection_controller.h"
#include "projects/overview_seed.h"
#include "shell/desktop_shell_fixture.h"

namespace zelk {
namespace {

using testing::drainEvents;

// Hosts a ProjectStatusBar over a session of a real project and compares its segments and figures
// with what was set up. The segments are driven through the workspace intent and the open tabs,
// the figures through rows seeded into the session's database. Neither is expected to change
// within the call that causes it: drainEvents() comes before each check, and the figures also need
// their recompute delay to pass on the test timers.
class ProjectStatusBarTest : public testing::ShellFrameTest {
 protected:
  ProjectStatusBar* showBar(const std::shared_ptr<ProjectSession>& session) {
    auto* bar = new ProjectStatusBar(*container, session->manifest().projectId(), session->manifest().name());
    host(bar, 900, WorkspaceStatusBar::kHeight);
    return bar;
  }
};

TEST_F(ProjectStatusBarTest, FiguresOfAnEmptyProjectThenAfterADraft) {
  const auto session = open(createPackage().projectId());
  const QString id = session->manifest().projectId();
  const QString name = session->manifest().name();
  ProjectStatusBar* bar = showBar(session);
  drainEvents();
  EXPECT_EQ(bar->bar()->segments(), QStringList({name, "Overview"}));
  // Joined here to pin the separator along with the four figures; the later check compares the
  // bare list.
  EXPECT_EQ(bar->bar()->figures().join(WorkspaceStatusBar::kFigureSeparator),
            QStringLiteral("0 bab  ·  0 scene  ·  0 kata  ·  0 aset"));

  testing::OverviewSeed seed(session->database(), id);
  const QString story = seed.story();
  // The three words of this draft are the 3 kata expected below. Story, chapter, scene and beat
  // are all written by then, yet the aset figure goes only from 0 to 1.
  seed.beat(seed.scene(story, seed.chapter(story)), QStringLiteral("Kabut turun perlahan"));
  m_timers.advance(ProjectStatusFiguresController::kRecomputeDelay);
  drainEvents();
  EXPECT_EQ(bar->bar()->figures(), QStringList({"1 bab", "1 scene", "3 kata", "1 aset"}));
}

TEST_F(ProjectStatusBarTest, SegmentsFollowTabsAndTheBoardOfThisProject) {
  const auto session = open(createPackage().projectId());
  const QString id = session->manifest().projectId();
  const QString name = session->manifest().name();
  ProjectStatusBar* bar = showBar(session);
  const auto intent = container->notifier(workspaceIntentProvider);
  const auto tabs = container->notifier(workspaceTabsProvider);

  intent->set(WorkspaceTypeKey{id, AssetType::faction});
  drainEvents();
  EXPECT_EQ(bar->bar()->segments(), QStringList({name, "Worldbuilding", "Location"}));

  intent->set(WorkspaceTypeKey{QStringLiteral("another-project"), AssetType::faction});
  drainEvents();
  EXPECT_EQ(bar->bar()->segments(), QStringList({name, "Overview"})) << "another project's board is not this one";

  tabs->open({QStringLiteral("t1"), QStringLiteral("c1"), AssetType::character, QStringLiteral("Ayu Lestari")});
  drainEvents();
  EXPECT_EQ(bar->bar()->segments(), QStringList({name, "Character", "Ayu Lestari"}));

  // Set while the tab is open, so nothing changes on the bar yet. The last check needs this intent
  // kept: the one before it named another project and would give Overview.
  intent->set(WorkspaceTypeKey{id, AssetType::timeline});
  drainEvents();
  EXPECT_EQ(bar->bar()->segments(), QStringList({name, "Character", "Ayu Lestari"})) << "the tab wins";

  tabs->close(QStringLiteral("t1"));
  drainEvents();
  EXPECT_EQ(bar->bar()->segments(), QStringList({name, "Worldbuilding", "Location"}));
}

}  // namespace
}  // namespace zelk
