// A user's way through the project screens as the app routes them: create a
// project, land in it, find it on the list again after a restart, move it
// and delete it through the list's dialogs.
#include "app/router/app_router.h"
#include "app/router/app_routes.h"
#include "app/router/router_view.h"
#include "features/projects/presentation/create_project_screen.h"
#include "features/projects/presentation/delete_project_dialog.h"
#include "features/projects/presentation/project_card.h"
#include "features/projects/presentation/project_empty_state.h"
#include "features/projects/presentation/project_list_screen.h"
#include "features/projects/presentation/project_overview_poster.h"
#include "features/workspace/presentation/project_status_bar.h"
#include "features/workspace/presentation/workspace_status_bar.h"
#include "project_store/persistence/project_registry_service.h"
#include "projects/project_controller_fixture.h"
#include "projects/screen_window.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace zelk {
namespace {

using testing::waitUntil;
using testing::readTextFile;

// Runs the real routes in a window over the fixture's container. The screens and the router work
// with a plain pointer to that container, so call stopApp before restart and startApp after it.
class ProjectJourneyTest : public testing::ProjectStoreTest {
 protected:
  // Runs before the base destructor, which drops the container, so no screen is left to use it by
  // then.
  ~ProjectJourneyTest() override { stopApp(); }

  // The app's routes over the current container, starting at `location`.
  void startApp(const QString& location) {
    stopApp();
    window = std::make_unique<testing::ScreenWindow>();
    AppRouterConfig config;
    AppRouteContext context;
    context.providers = container.get();
    config.routes = appRoutes(context);
    config.initialLocation = location;
    router = std::make_unique<AppRouter>(std::move(config));
    view = window->show(new RouterView);
    view->setRouter(router.get());
  }
  void stopApp() {
    // The view lets go of the router first, then the window goes, then the router, so neither side
    // is left pointing at the other. The view is not deleted here, its pointer is only cleared.
    // Safe to repeat, as each step accepts that nothing is running.
    if (view != nullptr) view->setRouter(nullptr);
    window.reset();
    view = nullptr;
    router.reset();
    // Lets events still queued by the closed screens run now, while the container exists.
    testing::drainEvents();
  }
  // Waits for a widget to appear, since routes and lists are built over several event loop turns.
  // Without a name, the first widget of the type matches. The result is null if the wait runs out,
  // so assert on it before use.
  template <class W>
  W* find(const QString& name = {}) {
    W* found = nullptr;
    waitUntil([&] { return (found = window->window.findChild<W*>(name)) != nullptr; });
    return found;
  }
  QString location() const { return router->currentLocation().value_or(QString()); }
  // Finds the menu entry by its data, not by its visible label, and triggers it without opening
  // the menu. A value that no entry has does nothing.
  static void choose(ProjectCard* card, const QString& value) {
    for (QAction* entry : card->menuButton()->menu()->actions()) {
      if (entry->data().toString() == value) entry->trigger();
    }
  }

  std::unique_ptr<testing::ScreenWindow> window;
  std::unique_ptr<AppRouter> router;
  RouterView* view = nullptr;
};

// One test on purpose follows the whole way, as each step needs what the step before left behind:
// the created project, its place on disk and the notice on screen.
TEST_F(ProjectJourneyTest, CreateOpenRestartMoveAndDeleteThroughTheScreens) {
  startApp(QStringLiteral("/projects"));
  ASSERT_NE(find<ProjectEmptyState>(), nullptr);
  QTest::mouseClick(find<QWidget>(QStringLiteral("new-project-button")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return location() == QLatin1String("/projects/create"); }));

  QTest::keyClicks(find<QLineEdit>(QStringLiteral("project-name-field")), QStringLiteral("Demo"));
  QTest::mouseClick(find<QWidget>(QStringLiteral("create-project-button")), Qt::LeftButton);
  // The id is made during creation, so only the start of the route can be waited for. The full
  // route is compared once the registry has told the id.
  ASSERT_TRUE(waitUntil([&] { return location().startsWith(QLatin1String("/studio/")); }));
  ASSERT_EQ(registered().size(), 1u);
  const ProjectModel demo = registered().at(0);
  EXPECT_EQ(demo.name(), QStringLiteral("Demo"));
  EXPECT_EQ(location(), QStringLiteral("/studio/") + demo.id());
  // The choice must be in place by the time the route changes. The id of the open project may
  // follow later, which is why it is waited for below.
  EXPECT_EQ(container->read(currentProjectProvider), demo);
  // The shell opens it and shows its overview.
  ASSERT_TRUE(waitUntil([&] { return container->read(currentProjectIdProvider) == demo.id(); }));
  ASSERT_NE(find<ProjectOverviewPoster>(), nullptr);
  // Looks the bar up anew at each poll and gives an empty text while there is none, so the wait
  // below simply goes on.
  const auto statusFigures = [&] {
    auto* status = find<ProjectStatusBar>();
    return status == nullptr ? QString() : status->bar()->figures().join(WorkspaceStatusBar::kFigureSeparator);
  };
  EXPECT_TRUE(waitUntil([&] { return statusFigures() == QStringLiteral("0 bab  ·  0 scene  ·  0 kata  ·  0 aset"); }))
      << statusFigures().toStdString();

  router->go(QStringLiteral("/projects"));
  ProjectCard* card = find<ProjectCard>(QStringLiteral("project-card-") + demo.id());
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->project().name(), QStringLiteral("Demo"));

  // The screens must be gone before the restart replaces the container they point to.
  stopApp();
  restart();
  startApp(QStringLiteral("/projects"));
  card = find<ProjectCard>(QStringLiteral("project-card-") + demo.id());
  ASSERT_NE(card, nullptr) << "still listed after a restart";

  const QString elsewhere = folder(QStringLiteral("Elsewhere"));
  const QString moved = elsewhere + QLatin1Char('/') + demo.id() + QStringLiteral(".zelkproject");
  // The answer has to be ready before the menu entry is triggered, as that is what asks for a
  // folder.
  dialogs->answer(elsewhere);
  choose(card, QStringLiteral("move"));
  ASSERT_TRUE(waitUntil([&] { return !window->notice().isEmpty(); }));
  EXPECT_EQ(window->notice(), QStringLiteral("Proyek dipindah ke ") + moved);
  EXPECT_EQ(registered().at(0).localPath(), moved);
  EXPECT_FALSE(QFileInfo::exists(demo.localPath()));
  EXPECT_TRUE(QFileInfo(moved + QStringLiteral("/manifest/project.json")).isFile());

  // The list was rebuilt with the moved entry.
  ASSERT_TRUE(waitUntil([&] {
    // Waiting for the card alone would not do, since the old list has one of the same name. The
    // new path tells them apart.
    auto* current = window->window.findChild<ProjectCard*>(QStringLiteral("project-card-") + demo.id());
    return current != nullptr && current->project().localPath() == moved;
  }));
  // Looked up again because card may point into the list that has been replaced.
  choose(window->window.findChild<ProjectCard*>(QStringLiteral("project-card-") + demo.id()),
         QStringLiteral("delete"));
  auto* dialog = find<DeleteProjectDialog>();
  ASSERT_NE(dialog, nullptr);
  QTest::keyClicks(dialog->nameField(), QStringLiteral("Demo"));
  QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
  // Waits for the exact text: the notice of the move may still be showing, so one that is merely
  // not empty would end the wait too early.
  ASSERT_TRUE(waitUntil([&] { return window->notice() == QLatin1String("Project removed. Local files were kept."); }));
  EXPECT_TRUE(registered().empty());
  EXPECT_TRUE(readTextFile(ProjectRegistryService::tombstonePathOf(registryFile())).contains(demo.id().toUtf8()));
  EXPECT_TRUE(QFileInfo(moved + QStringLiteral("/manifest/project.json")).isFile()) << "kept for recovery";
  // With its only project removed, the list comes back to the empty state the journey began with.
  EXPECT_NE(find<ProjectEmptyState>(), nullptr);
}

}  // namespace
}  // namespace zelk
