// The asset library at "/assets" over an open project: paging the results
// into the window, the layouts and their memory, selections, the detail
// and create dialogs, and the filter bar.
#include "assets_fixture.h"
#include "core/errors.h"
#include "core/platform/text_scale.h"
#include "design_system/zelk_icons.h"
#include "features/assets/application/asset_library_reader.h"
#include "features/assets/application/asset_pagination_controller.h"
#include "features/assets/application/project_assets_provider.h"
#include "features/assets/application/project_assets_provider.h"
#include "features/assets/presentation/asset_browser_screen.h"
#include "features/assets/presentation/asset_results_view.h"
#include "features/assets/presentation/isolated_asset_reference_card.h"
#include "project_store/selection/selection_controller.h"
#include "support/async/held_provider.h"
#include "support/fake_preferences.h"
#include "support/sqlite_shell.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace zelk::testing {
namespace {

// Opens the asset browser over a project database and checks paging, the remembered layout,
// selection, dialogs and the empty and failed states. Tests fill the database first, then build
// the screen, which loads its rows while the event loop runs, so results are waited for rather
// than read at once. The helpers all work on the one `screen` member, and show() expects at least
// one asset to arrive. Tests about an empty, failing or interrupted load therefore build the
// screen themselves.
class AssetBrowserTest : public AssetsProjectTest {
 protected:
  // `preferences` has its initialiser further down, but members are initialised before this body
  // runs, so the container gets the same fake that the tests read back.
  AssetBrowserTest() { container = makeContainer({userPreferencesProvider.overrideWithValue(preferences)}); }

  void seed(int count, const QString& type = QStringLiteral("weapon"), const QString& prefix = QStringLiteral("Blade")) {
    // One transaction covers all the rows, which spares a commit for each of them when thousands
    // are seeded. With the defaults, row 0 has the id "Blade-0" and the name "Blade 0"; tests find
    // assets by the hyphenated id.
    session->database().transaction([&] {
      for (int i = 0; i < count; ++i) {
        asset(QStringLiteral("%1-%2").arg(prefix).arg(i), QStringLiteral("%1 %2").arg(prefix).arg(i), type);
      }
    });
  }
  AssetBrowserScreen* show(QSize size) {
    // The assignment destroys an older screen only after the new one is built. Tests that reopen
    // the browser reset `screen` first, so that the two never overlap.
    screen = std::make_unique<AssetBrowserScreen>(*container);
    screen->resize(size);
    screen->show();
    // Waits on source(), the whole result list, not on the page shown of it. The events drained
    // afterwards let the results settle before a test asks for rectangles or scroll positions.
    EXPECT_TRUE(waitUntil([&] { return !screen->paging().source().empty(); }));
    drainEvents();
    return screen.get();
  }
  QString title() const { return screen->findChild<QLabel*>(QStringLiteral("asset-browser-title"))->text(); }
  QScrollBar* scrollBar() const {
    return screen->findChild<QAbstractScrollArea*>(QStringLiteral("asset-browser-results"))->verticalScrollBar();
  }
  void press(const QString& assetId, bool hold) {
    // The rectangle is read in the viewport's coordinates, so the mouse events go to the viewport
    // and not to the screen itself.
    const QPoint centre = screen->visualRectOf(assetId).center();
    QWidget* viewport = screen->resultsViewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, centre);
    if (hold) {
      // The button stays down until the asset's membership has flipped. Letting go sooner would
      // make this a tap, which opens the detail or toggles instead. `wasSelected` must hold the
      // state from before the press, so holds go through longPress().
      EXPECT_TRUE(waitUntil([&] { return screen->multiSelection().contains(assetId) != wasSelected; }));
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre);
    drainEvents();
  }
  void longPress(const QString& assetId) {
    wasSelected = screen->multiSelection().contains(assetId);
    press(assetId, true);
  }

  std::shared_ptr<FakePreferences> preferences = std::make_shared<FakePreferences>();
  std::unique_ptr<AssetBrowserScreen> screen;
  bool wasSelected = false;
};

TEST_F(AssetBrowserTest, ResultsThatFitTheWindowAreAllLoadedAndATallerListGrowsOnScroll) {
  // 150 rows are one full page of 80 and a second of 70. The large window must take both without
  // any scrolling, while the small one stops at the first.
  seed(150);
  show({3840, 2160});
  EXPECT_EQ(screen->paging().visibleCount(), 150);

  screen.reset();
  show({800, 600});
  EXPECT_EQ(screen->paging().visibleCount(), 80);
  QScrollBar* bar = scrollBar();
  // Fifty pixels short of the trigger distance nothing may load. The second position lies exactly
  // on it, so the boundary itself counts as close enough. The maximum is the same for both,
  // because no rows were added in between.
  bar->setValue(bar->maximum() - AssetBrowserScreen::kPageTriggerDistance - 50);
  drainEvents();
  EXPECT_EQ(screen->paging().visibleCount(), 80);
  bar->setValue(bar->maximum() - AssetBrowserScreen::kPageTriggerDistance);
  drainEvents();
  EXPECT_EQ(screen->paging().visibleCount(), 150);
}

TEST_F(AssetBrowserTest, TheLayoutIsRememberedAndTheFilterBarWrapsBelowItsOneRowWidth) {
  seed(3);
  show({900, 700});
  EXPECT_EQ(screen->viewMode(), AssetViewMode::grid);
  // The list choice is checked in the preferences directly. The compact choice then replaces it
  // and is checked by opening a new screen, so both the writing and the reading back are covered.
  screen->findChild<QToolButton*>(QStringLiteral("asset-browser-list-view"))->click();
  EXPECT_EQ(preferences->getString(QStringLiteral("asset_browser.view_mode")), QStringLiteral("list"));
  screen->findChild<QToolButton*>(QStringLiteral("asset-browser-compact-view"))->click();
  screen.reset();
  show({900, 700});
  EXPECT_EQ(screen->viewMode(), AssetViewMode::compact);
  // Icon buttons, the chosen one shown as on.
  for (const char* mode : {"grid", "list", "compact"}) {
    auto* button = screen->findChild<QToolButton*>(QStringLiteral("asset-browser-%1-view").arg(QLatin1String(mode)));
    EXPECT_FALSE(button->icon().isNull()) << mode;
    EXPECT_EQ(button->isChecked(), QLatin1String(mode) == QLatin1String("compact")) << mode;
  }

  // The bar sits inside a 12-pixel margin.
  for (const auto& [width, oneRow] : {std::pair{620, true}, std::pair{619, false}}) {
    // The margin takes 12 pixels on either side, hence the 24: a window of 644 leaves the bar 620
    // and keeps one row, and 643 leaves it 619 and wraps.
    screen->resize(width + 24, 700);
    drainEvents();
    EXPECT_EQ(screen->filterBarInOneRow(), oneRow) << width;
  }
}

// Each kind its own icon, as the results draw it; the rest share one.
TEST(AssetKindIcons, EachNamedKindHasItsIcon) {
  // Vehicle and prop are expected to share "asset_category"; the other kinds listed have a name of
  // their own.
  const std::vector<std::pair<AssetType, const char*>> kinds{
      {AssetType::character, "asset_person"},    {AssetType::wardrobe, "asset_checkroom"},
      {AssetType::weapon, "asset_shield"},       {AssetType::armor, "asset_shield_moon"},
      {AssetType::accessory, "asset_diamond"},   {AssetType::environment, "asset_landscape"},
      {AssetType::story, "asset_menu_book"},     {AssetType::scene, "asset_movie"},
      {AssetType::aiGeneration, "asset_auto_awesome"}, {AssetType::vehicle, "asset_category"},
      {AssetType::prop, "asset_category"}};
  for (const auto& [kind, icon] : kinds) {
    EXPECT_EQ(assetKindIconName(kind), QLatin1String(icon));
    // A matching name proves nothing about the artwork, so the icon is also drawn, which catches a
    // name that has no picture behind it.
    EXPECT_FALSE(ZelkIcons::pixmap(assetKindIconName(kind), 24, Qt::black).isNull()) << icon;
  }
}

TEST_F(AssetBrowserTest, LongPressesBuildASelectionAndATapOpensTheDetailAndSelectsTheAsset) {
  seed(3);
  show({900, 700});
  longPress(QStringLiteral("Blade-0"));
  longPress(QStringLiteral("Blade-2"));
  EXPECT_EQ(title(), QStringLiteral("2 selected"));
  // Two assets are selected here, and the button is still expected to be disabled.
  EXPECT_FALSE(screen->findChild<QPushButton*>(QStringLiteral("asset-browser-add-tag"))->isEnabled());
  // A tap toggles while something is selected.
  press(QStringLiteral("Blade-2"), false);
  EXPECT_EQ(screen->multiSelection(), QStringList{QStringLiteral("Blade-0")});
  // Clearing matters for the next step: while anything is selected a tap only toggles, and the
  // detail would not open.
  screen->findChild<QToolButton*>(QStringLiteral("asset-browser-clear-selection"))->click();
  EXPECT_EQ(title(), QStringLiteral("Assets"));

  press(QStringLiteral("Blade-1"), false);
  auto* dialog = openDialog<QDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->objectName(), QStringLiteral("asset-detail-dialog"));
  // A tap that opens the detail also sets the shared selection, with kind and project beside the
  // id. This is separate from the screen's own multi-selection, which the long presses built.
  EXPECT_EQ(container->read(selectionProvider),
            (SelectionModel{QStringLiteral("Blade-1"), AssetType::weapon, projectId()}));
  dialog->findChild<QPushButton*>(QStringLiteral("asset-detail-close"))->click();
  drainEvents();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(AssetBrowserTest, AnImportedThumbnailClosesTheDetailAndShowsNextTime) {
  seed(1);
  show({900, 700});
  // The answer is prepared before the click that asks for a picture.
  dialogs->answer(picture(QStringLiteral("Blade.png")));
  screen->tapAsset(QStringLiteral("Blade-0"));
  auto* dialog = openDialog<QDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->findChild<IsolatedAssetReferenceCard*>()->showsPicture());
  dialog->findChild<QPushButton*>(QStringLiteral("isolated-reference-add"))->click();
  // Nothing here closes the dialog; the finished import has to do it, so the test waits for the
  // modal widget to go.
  EXPECT_TRUE(waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
  EXPECT_FALSE(stored(QStringLiteral("Blade-0")).isEmpty());

  // The search ignores case, so "blade" still finds "Blade 0". The second detail is thus opened
  // from a filtered list, and must show the new picture there too.
  screen->findChild<QLineEdit*>(QStringLiteral("asset-browser-search"))->setText(QStringLiteral("blade"));
  screen->tapAsset(QStringLiteral("Blade-0"));
  dialog = openDialog<QDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->findChild<IsolatedAssetReferenceCard*>()->showsPicture());
  dialog->reject();
}

TEST_F(AssetBrowserTest, ACreatedStoryItemIsStoredAsAPropAndListed) {
  seed(1);
  show({900, 700});
  screen->findChild<QWidget*>(QStringLiteral("asset-browser-create-fab"))->setFocus();
  QTest::mouseClick(screen->findChild<QAbstractButton*>(QStringLiteral("asset-browser-create-fab")), Qt::LeftButton);
  auto* dialog = openDialog<QDialog>();
  ASSERT_NE(dialog, nullptr);
  auto* submit = dialog->findChild<QPushButton*>(QStringLiteral("create-asset-submit-button"));
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("create-asset-name-field"));
  // Blanks alone are no name, so the button stays off. In the next name the blanks around the word
  // are trimmed, and "  Lamp " is listed as "Lamp".
  name->setText(QStringLiteral("   "));
  EXPECT_FALSE(submit->isEnabled());
  name->setText(QStringLiteral("  Lamp "));
  auto* type = dialog->findChild<QComboBox*>(QStringLiteral("create-asset-type-field"));
  // "story item" is a label of the type field, not a stored type: the checks below expect "prop"
  // in the database and AssetType::prop in the list.
  type->setCurrentIndex(type->findText(QStringLiteral("story item")));
  submit->click();
  drainEvents();
  EXPECT_EQ(count(QStringLiteral("assets")), QStringLiteral("2"));
  // The row is already counted in the database, but the screen reads its list again in its own
  // time. The new asset is expected last, after "Blade 0".
  EXPECT_TRUE(waitUntil([&] { return screen->paging().source().size() == 2; }));
  EXPECT_EQ(stored(screen->paging().source().back()->id, QStringLiteral("type")), QStringLiteral("prop"));
  EXPECT_EQ(screen->paging().source().back()->name, QStringLiteral("Lamp"));
  EXPECT_EQ(screen->paging().source().back()->kind, AssetType::prop);
}

TEST_F(AssetBrowserTest, AProjectOpenedDuringALoadShowsOnlyItsOwnAssets) {
  // One row more than two slices keeps the old project's load from being done in two, so it is
  // still under way when the project is closed. For the same reason the screen is not opened with
  // show(), which would wait for the rows.
  seed(assetlibrary::kSliceRows * 2 + 1, QStringLiteral("weapon"), QStringLiteral("Old"));
  const ProjectPackage other = createPackage();
  screen = std::make_unique<AssetBrowserScreen>(*container);
  screen->show();
  // The test lets go of its own hold on the session before the controller closes the project.
  session.reset();
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  session = open(other.projectId());
  session->database().execute(
      QStringLiteral("INSERT INTO assets (id, project_id, name, type, description, version, created_at, updated_at) "
                     "VALUES ('new-1', ?, 'Fresh', 'prop', '', '1.0.0', 0, 0)"),
      {other.projectId()});
  // The row was written by plain SQL, so the provider is invalidated to have the list read again.
  container->invalidate(projectAssetsProvider);
  ASSERT_TRUE(waitUntil([&] { return screen->paging().source().size() == 1; }));
  // A late slice of the old load could still arrive after the new list. These extra turns give it
  // the chance, and the size is then checked a second time.
  drainEvents(64);
  ASSERT_EQ(screen->paging().source().size(), 1u);
  EXPECT_EQ(screen->paging().source().front()->name, QStringLiteral("Fresh"));
}

TEST_F(AssetBrowserTest, WithoutAProjectNoAssetsAreFound) {
  // The two rows stay in the closed project's database, so an empty result shows that the screen
  // does not go on listing them.
  seed(2);
  session.reset();
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  screen = std::make_unique<AssetBrowserScreen>(*container);
  screen->show();
  drainEvents();
  auto* empty = screen->findChild<QLabel*>(QStringLiteral("asset-browser-empty"));
  EXPECT_TRUE(empty->isVisible());
  EXPECT_EQ(empty->text(), QStringLiteral("No assets found"));
}

// A first load still on its way is no empty library; one that fails says so
// rather than showing a bar that turns for ever or an empty library.
TEST_F(AssetBrowserTest, TheFirstLoadShowsTheBusyBarUntilItsListOrItsFailure) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "failed" : "listed");
    // The load stays pending until the test ends it, so the busy state can be checked after any
    // number of events without a race. Each pass makes its own load and container, and nothing
    // carries over.
    HeldLoad<std::vector<db::Asset>> held;
    ProviderContainer providers({held.overriding(projectAssetsProvider)});
    auto loading = std::make_unique<AssetBrowserScreen>(providers);
    loading->show();
    drainEvents();
    auto* busy = loading->findChild<QWidget*>(QStringLiteral("asset-browser-loading"));
    auto* empty = loading->findChild<QLabel*>(QStringLiteral("asset-browser-empty"));
    ASSERT_NE(busy, nullptr);
    EXPECT_TRUE(busy->isVisible());
    EXPECT_FALSE(empty->isVisible());
    if (fails) {
      held.completer.completeError(std::make_exception_ptr(StateError(QStringLiteral("disk I/O error"))));
    } else {
      held.release();
    }
    drainEvents();
    EXPECT_FALSE(busy->isVisible());
    // The released list holds no assets, so success ends in the empty label. After a failure that
    // label must stay hidden, since nothing is known about the library.
    EXPECT_EQ(empty->isVisible(), !fails);
    auto* error = loading->findChild<QLabel*>(QStringLiteral("asset-browser-error"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->isVisible(), fails);
    if (fails) {
      EXPECT_EQ(error->text(), QStringLiteral("Assets could not be loaded: disk I/O error"));
    }
    loading.reset();
  }
}

// The tags are read after the rows, on a worker: when that read fails the
// first load ends in its failure, and typing a search leaves it shown.
TEST_F(AssetBrowserTest, AFailedTagReadEndsTheFirstLoadInItsFailure) {
  seed(2);
  // The table goes before the screen exists. The rows themselves can still be read, and only the
  // tag read that follows them fails.
  sqliteShell(package->databaseFile(), QStringLiteral("DROP TABLE asset_tags;"));
  // show() is no use here: it expects assets in the source, and this load ends without them.
  screen = std::make_unique<AssetBrowserScreen>(*container);
  screen->resize(900, 700);
  screen->show();
  auto* error = screen->findChild<QLabel*>(QStringLiteral("asset-browser-error"));
  ASSERT_NE(error, nullptr);
  ASSERT_TRUE(waitUntil([&] { return error->isVisible(); }));
  EXPECT_TRUE(error->text().startsWith(QStringLiteral("Assets could not be loaded: ")));
  // In the user's words, not the library's.
  EXPECT_FALSE(error->text().contains(QStringLiteral("asset_tags"))) << error->text().toStdString();
  // Being longer than the prefix shows that some reason follows it, as the check above only rules
  // out the table's name.
  EXPECT_GT(error->text().size(), QStringLiteral("Assets could not be loaded: ").size());
  QTest::keyClicks(screen->findChild<QLineEdit*>(QStringLiteral("asset-browser-search")), QStringLiteral("Bl"));
  drainEvents();
  EXPECT_TRUE(error->isVisible());
  EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("asset-browser-loading"))->isVisible());
}

}  // namespace
}  // namespace zelk::testing
