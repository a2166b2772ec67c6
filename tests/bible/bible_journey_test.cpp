// Through the real route table: the workspace's "Optional tools" menu opens
// the project bible, where a faction is made and a relation added and
// deleted; the shell's undo keys bring the relation back and, after a
// reopen, take it away again.
#include "app/router/app_router.h"
#include "app/router/app_routes.h"
#include "app/router/router_view.h"
#include "features/bible/presentation/project_bible_screen.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "projects/screen_window.h"
#include "support/async/wait_until.h"
#include "workspace/inspector_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace zelk::testing {
namespace {

// Walks one user journey through a real router and window, each step building on what the last one
// left behind. startApp puts a RouterView driven by an AppRouter into a ScreenWindow, find waits
// for widgets by object name, and the inherited count reads the tables to confirm what a click or
// key wrote. Container, session and window are shared throughout. A key press needs the window
// active first, and the view must let go of the router before either is destroyed.
class BibleJourneyTest : public InspectorProjectTest {
 protected:
  void TearDown() override {
    // The view was handed a bare pointer to the router, so it is detached while both still live.
    // The null check covers a test that stopped before startApp made the view.
    if (view != nullptr) view->setRouter(nullptr);
    // Left to the destructor, the members would go in reverse order of declaration, the router
    // before the window; the explicit resets turn that round.
    screenWindow.reset();
    appRouter.reset();
    drainEvents();
    InspectorProjectTest::TearDown();
  }

  // Needs an open session, because the first location is built from projectId(). The routes get a
  // bare pointer to the container, which therefore has to outlive the router.
  void startApp() {
    screenWindow = std::make_unique<ScreenWindow>();
    AppRouterConfig config;
    AppRouteContext context;
    context.providers = container.get();
    config.routes = appRoutes(context);
    config.initialLocation = QStringLiteral("/studio/") + projectId();
    appRouter = std::make_unique<AppRouter>(std::move(config));
    view = screenWindow->show(new RouterView);
    view->setRouter(appRouter.get());
    activate();
  }
  // The dialogs took the activation; the shell's keys act in the active
  // window.
  void activate() {
    screenWindow->window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screenWindow->window));
  }
  // Polls until a widget of type W with this object name exists and is visible. The outcome of the
  // wait is dropped: after a timeout the result is null if nothing matched, but a widget that
  // exists and stayed hidden is still returned. The default null name matches by type alone.
  template <class W>
  W* find(const QString& name = {}) {
    W* found = nullptr;
    waitUntil([&] { return (found = screenWindow->window.findChild<W*>(name)) != nullptr && found->isVisible(); });
    return found;
  }
  QString location() const { return appRouter->currentLocation().value_or(QString()); }
  QDialog* dialog() { return openDialog<QDialog>(); }
  QString relations() { return count("asset_relations"); }

  std::unique_ptr<ScreenWindow> screenWindow;
  std::unique_ptr<AppRouter> appRouter;
  RouterView* view = nullptr;
};

TEST_F(BibleJourneyTest, ABibleRelationIsUndoneAndRedoneThroughTheShellAcrossAReopen) {
  // Both rows of a character share one id. The relation dialog later picks its ends by index from
  // these two.
  for (const auto& [id, name] : {std::pair{"c1", "Aria"}, std::pair{"c2", "Bren"}}) {
    asset(QString::fromLatin1(id), QString::fromLatin1(name), QStringLiteral("character"));
    session->database().execute(
        QStringLiteral("INSERT INTO characters (asset_id, project_id, display_name) VALUES (?, ?, ?)"),
        {QString::fromLatin1(id), projectId(), QString::fromLatin1(name)});
  }
  startApp();
  auto* tools = find<QToolButton>(QStringLiteral("top-bar-optional-tools"));
  ASSERT_NE(tools, nullptr);
  QAction* bible = nullptr;
  for (QAction* action : tools->menu()->actions()) {
    // The entry is found by its data, so a changed label fails only the text check below and not
    // the search.
    if (action->data().toString() == QLatin1String("bible")) bible = action;
  }
  ASSERT_NE(bible, nullptr);
  EXPECT_EQ(bible->text(), "Project Bible");
  bible->trigger();
  ASSERT_TRUE(waitUntil([&] { return location() == QLatin1String("/bible"); }));
  ASSERT_NE(find<ProjectBibleScreen>(), nullptr);

  find<QPushButton>(QStringLiteral("bible-faction-add"))->click();
  QDialog* form = dialog();
  ASSERT_NE(form, nullptr);
  form->findChild<QLineEdit*>(QStringLiteral("create-faction-name"))->setText(QStringLiteral("Nova"));
  form->findChild<QPushButton*>(QStringLiteral("create-faction-save"))->click();
  drainEvents();
  EXPECT_EQ(count("factions", "name = 'Nova'"), "1");

  find<QPushButton>(QStringLiteral("bible-relation-add"))->click();
  form = dialog();
  ASSERT_NE(form, nullptr);
  form->findChild<QComboBox*>(QStringLiteral("relationship-source"))->setCurrentIndex(0);
  form->findChild<QComboBox*>(QStringLiteral("relationship-target"))->setCurrentIndex(1);
  form->findChild<QPushButton*>(QStringLiteral("relationship-create"))->click();
  drainEvents();
  ASSERT_EQ(relations(), "1");
  find<QPushButton>(QStringLiteral("bible-relation-delete"))->click();
  QDialog* question = dialog();
  ASSERT_NE(question, nullptr);
  question->accept();
  drainEvents();
  ASSERT_EQ(relations(), "0");

  appRouter->go(QStringLiteral("/studio/") + projectId());
  ASSERT_TRUE(waitUntil([&] { return location().startsWith(QLatin1String("/studio/")); }));
  drainEvents();
  ASSERT_TRUE(session->mutationRuntime().canUndo());
  auto* undo = find<QToolButton>(QStringLiteral("top-bar-undo"));
  ASSERT_NE(undo, nullptr);
  ASSERT_TRUE(waitUntil([&] { return undo->isEnabled(); }));
  activate();
  QTest::keyClick(&screenWindow->window, Qt::Key_Z, Qt::ControlModifier);
  // One undo takes back only the newest change, the deletion, so the count goes from 0 to 1.
  ASSERT_TRUE(waitUntil([&] { return relations() == "1"; }));
  appRouter->go(QStringLiteral("/bible"));
  ASSERT_TRUE(waitUntil([&] { return location() == QLatin1String("/bible"); }));
  auto* source = find<QLabel>(QStringLiteral("bible-relation-source"));
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->text(), "Aria");

  appRouter->go(QStringLiteral("/projects"));
  drainEvents();
  // The test gives up its own session handle before the project closes; open then supplies a new
  // one for the same id.
  session.reset();
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  session = open(projectId());
  appRouter->go(QStringLiteral("/studio/") + projectId());
  ASSERT_TRUE(waitUntil([&] { return location().startsWith(QLatin1String("/studio/")); }));
  drainEvents();
  activate();
  // Shift turns the undo key into redo: the deletion is applied again and the count returns from 1
  // to 0.
  QTest::keyClick(&screenWindow->window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(waitUntil([&] { return relations() == "0"; }));
}

}  // namespace
}  // namespace zelk::testing
