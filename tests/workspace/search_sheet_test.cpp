// The project search sheet as the desktop shell opens it: only "Cari"
// searches, hits select assets or go to the faction callback, and a failed
// search leaves the hits and tells the user.
#include "core/async/launch.h"
#include "database/project/project_database.h"
#include "database/project/tables/assets.h"
#include "database/project/tables/factions.h"
#include "features/workspace/application/global_search_launcher.h"
#include "features/workspace/presentation/global_search_sheet.h"
#include "features/workspace_contract/application/workspace_tab_controller.h"
#include "project_store/selection/selection_controller.h"
#include "shell/desktop_shell_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace zelk {
namespace {

using testing::drainEvents;
using testing::waitUntil;

// The tests operate the sheet through its widgets, found by object name, and check the outcome in
// the selection and tab providers, the notices and the hits it holds. The helpers look only inside
// the sheet that is visible now, so one must be open before they are used. Searching runs
// asynchronously: a press of the button drains events, and the test then waits until hits or a
// notice appear. One test goes through the whole desktop shell, the other opens the sheet directly
// on a database it can close.
class SearchSheetTest : public testing::ShellFrameTest {
 protected:
  // A closed sheet is hidden at once and deleted on a later turn.
  GlobalSearchSheet* sheet() {
    for (auto* shown : window->findChildren<GlobalSearchSheet*>(QStringLiteral("global-search-sheet"))) {
      if (shown->isVisible()) return shown;
    }
    // Tests also use this result as the sign that the sheet has closed.
    return nullptr;
  }
  // Gives nullptr when no sheet is open or the name is unknown. The callers below use the result
  // unchecked, so the sheet has to be open.
  template <typename T = QWidget>
  T* inSheet(const QString& objectName) {
    return sheet() != nullptr ? sheet()->findChild<T*>(objectName) : nullptr;
  }
  // Keeps the order of the hits as the sheet holds them, which lets a test check the ranking too.
  QStringList shownHits() {
    QStringList names;
    for (const GlobalSearchHit& hit : sheet()->hits()) names << hit.name;
    return names;
  }
  bool prompting() { return inSheet<QLabel>(QStringLiteral("global-search-prompt"))->isVisible(); }
  // The search may still be running when this returns, so tests that expect hits wait for them
  // separately.
  void pressCari() {
    inSheet<QPushButton>(QStringLiteral("global-search-button"))->click();
    drainEvents();
  }
  // Needs the desktop to be showing, since it clicks the button in the top bar.
  void openSheet() {
    find<QToolButton>(QStringLiteral("top-bar-search"))->click();
    drainEvents();
    ASSERT_NE(sheet(), nullptr);
  }
};

TEST_F(SearchSheetTest, TopBarSearchFindsAndOpensHits) {
  const auto session = open(createPackage().projectId());
  const QString projectId = session->manifest().projectId();
  const DateTime now = DateTime::utcFromFields(2026, 1, 2, 3, 4, 5, 0);
  ProjectDatabase& database = session->database();
  database.insert(db::AssetsCompanion::insert("c1", projectId, "Aranel", "character", now, now));
  database.insert(db::AssetsCompanion::insert("t1", projectId, "Tiara", "environment", now, now));
  database.insert(db::FactionsCompanion::insert("f1", projectId, "Arakan Pact"));
  showDesktop();

  openSheet();
  EXPECT_TRUE(inSheet<QLineEdit>(QStringLiteral("global-search-field"))->hasFocus());
  EXPECT_TRUE(prompting());
  pressCari();
  EXPECT_TRUE(prompting()) << "an empty field finds nothing";

  QTest::keyClicks(inSheet<QLineEdit>(QStringLiteral("global-search-field")), QStringLiteral("ara"));
  QTest::keyClick(inSheet<QLineEdit>(QStringLiteral("global-search-field")), Qt::Key_Return);
  drainEvents();
  // The events were drained first, so a search wrongly started by Enter would have had a chance to
  // run.
  EXPECT_TRUE(sheet()->hits().isEmpty()) << "typing and Enter do not search";
  pressCari();
  ASSERT_TRUE(waitUntil([&] { return !sheet()->hits().isEmpty(); }));
  // "Arakan Pact" and "Aranel" start with "ara" and are ordered by name; "Tiara" only contains it
  // and comes last.
  EXPECT_EQ(shownHits(), QStringList({"Arakan Pact", "Aranel", "Tiara"}));
  EXPECT_FALSE(prompting());

  // The object name of a hit's button ends in the id of its row.
  inSheet<QToolButton>(QStringLiteral("global-search-hit-c1"))->click();
  drainEvents();
  EXPECT_EQ(sheet(), nullptr);
  EXPECT_EQ(container->read(selectionProvider), (SelectionModel{"c1", AssetType::character, projectId}));
  // The tab id joins the asset's type and its id, here "character" and "c1".
  EXPECT_EQ(container->read(workspaceTabsProvider).activeId, QStringLiteral("character:c1"))
      << "the selection opened its tab";

  openSheet();
  QTest::keyClicks(inSheet<QLineEdit>(QStringLiteral("global-search-field")), QStringLiteral("pact"));
  pressCari();
  ASSERT_TRUE(waitUntil([&] { return !sheet()->hits().isEmpty(); }));
  inSheet<QToolButton>(QStringLiteral("global-search-hit-f1"))->click();
  drainEvents();
  EXPECT_EQ(sheet(), nullptr);
  // A faction comes from its own table, yet ends up as an ordinary selection with the faction type
  // and the open project's key.
  EXPECT_EQ(container->read(selectionProvider), (SelectionModel{"f1", AssetType::faction, projectId}));

  // Nothing found: the prompt again, and Escape closes the sheet.
  openSheet();
  QTest::keyClicks(inSheet<QLineEdit>(QStringLiteral("global-search-field")), QStringLiteral("zzz"));
  pressCari();
  EXPECT_TRUE(prompting());
  QTest::keyClick(inSheet<QLineEdit>(QStringLiteral("global-search-field")), Qt::Key_Escape);
  drainEvents();
  EXPECT_EQ(sheet(), nullptr);
}

TEST_F(SearchSheetTest, AFailedSearchKeepsTheHitsAndShowsANotice) {
  QTemporaryDir dir;
  // A database separate from any session's, so closing it midway breaks only this sheet's search.
  auto database = openProjectDatabase(dir.path() + QStringLiteral("/project.db"));
  const DateTime now = DateTime::utcFromFields(2026, 1, 2, 3, 4, 5, 0);
  database->insert(db::AssetsCompanion::insert("c1", "p1", "Wren", "character", now, now));
  host(new QWidget, 900);
  std::vector<QString> reported;
  // The hook is global and this one refers to the local `reported`, so the previous one is kept
  // and must be put back before the test ends.
  const async::UnhandledErrorHook previous = async::setUnhandledErrorHook(
      [&](std::exception_ptr error) { reported.push_back(async::describeException(error)); });
  bool closed = false;
  // The lambda takes everything as parameters and captures nothing. Parameters are kept in the
  // coroutine's frame, while captures would live in the temporary lambda object, which is gone
  // while the coroutine still waits for the sheet.
  async::launch([](QWidget* context, ProviderContainer& providers, std::shared_ptr<GlobalSearchLauncher> launcher,
                   bool* closed) -> QCoro::Task<void> {
    co_await showGlobalSearchSheet(context, providers, std::move(launcher), GlobalSearchFactionChosen(),
                                   QStringLiteral("p1"));
    *closed = true;
  }(window.get(), *container, std::make_shared<GlobalSearchLauncher>(*database), &closed));
  drainEvents();
  ASSERT_NE(sheet(), nullptr);

  QTest::keyClicks(inSheet<QLineEdit>(QStringLiteral("global-search-field")), QStringLiteral("wren"));
  pressCari();
  ASSERT_TRUE(waitUntil([&] { return !sheet()->hits().isEmpty(); }));

  // Makes the second search fail while the hit from the first is still on display.
  database->close();
  pressCari();
  ASSERT_TRUE(waitUntil([&] { return notices->current() != nullptr; }));
  const QString notice = notices->current()->findChild<QLabel*>()->text();
  EXPECT_TRUE(notice.startsWith(QStringLiteral("Search failed: "))) << notice.toStdString();
  EXPECT_GT(notice.size(), QStringLiteral("Search failed: ").size()) << "the error follows";
  // The failure must not clear the earlier result.
  EXPECT_EQ(shownHits(), QStringList({"Wren"}));
  EXPECT_EQ(reported.size(), 1u) << "crash diagnostics hear of it too";
  async::setUnhandledErrorHook(previous);

  // Neither the results nor the failed search ended the coroutine; only dismissing the sheet lets
  // it run on and set the flag.
  EXPECT_FALSE(closed);
  sheet()->dismiss();
  drainEvents();
  EXPECT_TRUE(closed) << "the caller's wait ends with the sheet";
}

}  // namespace
}  // namespace zelk
