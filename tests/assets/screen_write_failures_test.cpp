// Every write a screen starts, run against a store that refuses it: the
// user sees "<action> failed: <reason>" at the foot of the window, the error
// hook hears of it once, and a field whose save failed shows it is unsaved.
// And started while a write of the fold holds the owner's gate (its first
// of a round, on a slow disk): the window goes on turning, and the write
// lands once the gate opens.
#include "assets_fixture.h"
#include "core/async/launch.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_unsaved_field.h"
#include "features/assets/application/asset_pagination_controller.h"
#include "features/assets/presentation/asset_browser_screen.h"
#include "features/assets/presentation/asset_favorite_button.h"
#include "features/production_assets/presentation/supporting_asset_workspace_screen.h"
#include "references/reference_test_support.h"
#include "shared/widgets/themed_label.h"
#include "support/fold_write_hold.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace zelk::testing {
namespace {

// Puts real screens into a small window and has them write while the database refuses the write or
// while another write holds the gate. A refusal is a trigger set by refuse(), and the failure is
// then read from the notice in the window, from the errors collected by the hook and from the
// field's unsaved mark. For the held gate, a FoldWriteHold is alive while the user's action runs,
// and the stored value is compared before and after its release. Screens are added with place()
// and deleted after each case, so that lookups in the next case find its own widgets.
class ScreenWriteFailureTest : public AssetsProjectTest {
 protected:
  void SetUp() override {
    AssetsProjectTest::SetUp();
    // The hook is global to the process, so the one it replaces is kept for TearDown. Errors are
    // stored as text, which is all the checks need.
    previousHook = async::setUnhandledErrorHook(
        [this](std::exception_ptr error) { reported << async::describeException(error); });
    window.resize(1000, 760);
    new NoticeHost(&window);
    new QVBoxLayout(&window);
    window.show();
  }
  void TearDown() override {
    // Restored first, because the test's hook captures `this` and must not outlive the test.
    async::setUnhandledErrorHook(previousHook);
    // The screens were built on the container, so they go before the base class tears the project
    // down.
    qDeleteAll(window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    drainEvents();
    AssetsProjectTest::TearDown();
  }
  template <typename T>
  T* place(T* screen) {
    // Adding the screen to the layout makes it a child of the window. That is what gives it an
    // owner and lets the clean-up after each case find it.
    window.layout()->addWidget(screen);
    drainEvents();
    return screen;
  }
  // The next write of `statement` to `table` fails as a full disk would.
  void refuse(const char* statement, const char* table) {
    // RAISE(ABORT) undoes the statement and passes its text on as the error. The trigger stays
    // until it is dropped by name, so a retry is refused too: refuse("UPDATE", "assets") makes
    // refuse_UPDATE_assets, the name that callers must drop.
    session->database().execute(QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE %1 ON %2 "
                                               "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                                    .arg(QLatin1String(statement), QLatin1String(table)));
  }

  // Picks `file` for the first asset's picture in the asset browser.
  void importThumbnail(const QString& file) {
    auto* screen = place(new AssetBrowserScreen(*container));
    // The browser fills its list on later turns, and the asset has to be in it before it can be
    // tapped.
    ASSERT_TRUE(waitUntil([&] { return !screen->paging().source().empty(); }));
    // Set before the button that opens the picker is clicked. For "Blade.bmp" the fixture writes
    // plain text, which is enough because the extension alone is refused.
    dialogs->answer(picture(file));
    screen->tapAsset(QStringLiteral("Blade-0"));
    auto* dialog = openDialog<QDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>(QStringLiteral("isolated-reference-add"))->click();
  }

  // The dialog just opened, `text` typed into its field `field`: its button
  // `button`, none without a dialog.
  QPushButton* fillDialog(const char* field, const QString& text, const char* button) {
    auto* dialog = openDialog<QDialog>();
    // ASSERT_NE works just in functions returning void, so the failure is recorded here and null
    // is returned by hand.
    EXPECT_NE(dialog, nullptr);
    if (dialog == nullptr) return nullptr;
    dialog->findChild<QLineEdit*>(QString::fromLatin1(field))->setText(text);
    return dialog->findChild<QPushButton*>(QString::fromLatin1(button));
  }

  QWidget window;
  async::UnhandledErrorHook previousHook;
  // One entry for each error that reached the hook; each case of a table clears it before acting.
  QStringList reported;
};

// Each case sets its refusal, runs the action as a user would, waits for the notice and then lifts
// the refusal. The asserts inside the `run` lambdas leave the lambda alone, so the checks in the
// loop still run and name the case.
TEST_F(ScreenWriteFailureTest, EachWriteActionOfTheScreensShowsItsFailureToTheUser) {
  asset(QStringLiteral("Blade-0"), QStringLiteral("Blade"), QStringLiteral("weapon"));
  asset(QStringLiteral("coat"), QStringLiteral("Iron Coat"), QStringLiteral("armor"));
  const struct Case {
    const char* action;
    // Null when nothing is to be refused and the action fails by itself, as with the unsupported
    // extension.
    const char* statement;  // refused, with its table
    const char* table;
    const char* reason;     // in the notice after "failed: "
    std::function<void()> run;
  } cases[] = {
      {"Create asset", "INSERT", "assets", "disk full",
       [this] {
         auto* screen = place(new AssetBrowserScreen(*container));
         QTest::mouseClick(screen->findChild<QAbstractButton*>(QStringLiteral("asset-browser-create-fab")),
                           Qt::LeftButton);
         auto* dialog = openDialog<QDialog>();
         ASSERT_NE(dialog, nullptr);
         dialog->findChild<QLineEdit*>(QStringLiteral("create-asset-name-field"))->setText(QStringLiteral("Lamp"));
         dialog->findChild<QPushButton*>(QStringLiteral("create-asset-submit-button"))->click();
       }},
      {"Image import", "UPDATE", "assets", "disk full", [this] { importThumbnail(QStringLiteral("Blade.png")); }},
      // The importer's own refusal is a failure the user must hear of too.
      {"Image import", nullptr, nullptr, "Unsupported image extension",
       [this] { importThumbnail(QStringLiteral("Blade.bmp")); }},
      {"Save Armor", "INSERT", "supporting_asset_profiles", "disk full",
       [this] {
         auto* screen = place(new SupportingAssetWorkspaceScreen(*container, QStringLiteral("coat"),
                                                                   QStringLiteral("Details")));
         SupportingSpecificationEditor* editor = nullptr;
         // The fields must be filled from the store first, or that could still happen after the
         // text is set below.
         ASSERT_TRUE(waitUntil([&] {
           editor = screen->findChild<SupportingSpecificationEditor*>();
           return editor != nullptr && editor->isFilled();
         }));
         editor->field(0)->setText(QStringLiteral("Heavy"));
         editor->save();
         // Checked with no wait, so the mark has to be there when save() returns. All three fields
         // carry it although one was edited, as they are saved together, and the typed text must
         // survive for another try.
         for (int i = 0; i < 3; ++i) EXPECT_TRUE(isFieldUnsaved(editor->field(i)));
         EXPECT_EQ(editor->field(0)->text(), QStringLiteral("Heavy"));
       }},
      // Its failure used to reach the error hook only.
      {"Update favorite", "UPDATE", "assets", "disk full",
       [this] {
         auto* button = place(new AssetFavoriteButton(*container, QStringLiteral("coat")));
         // The button is disabled at first, and click() on a disabled button does nothing.
         ASSERT_TRUE(waitUntil([&] { return button->isEnabled(); }));
         button->click();
       }},
      {"Edit details", "UPDATE", "assets", "disk full",
       [this] {
         auto* screen = place(new SupportingAssetWorkspaceScreen(*container, QStringLiteral("coat"),
                                                                   QStringLiteral("Details")));
         ASSERT_TRUE(waitUntil([&] { return screen->findChild<QWidget*>("supporting-edit-details") != nullptr; }));
         screen->editDetails();
         auto* dialog = openDialog<QDialog>();
         ASSERT_NE(dialog, nullptr);
         dialog->findChild<QLineEdit*>(QStringLiteral("supporting-edit-name"))->setText(QStringLiteral("Coat II"));
         dialog->findChild<QPushButton*>(QStringLiteral("supporting-edit-save"))->click();
       }},
  };
  for (const Case& c : cases) {
    const QString action = QString::fromLatin1(c.action);
    SCOPED_TRACE(action.toStdString() + " " + c.reason);
    reported.clear();
    if (c.statement != nullptr) refuse(c.statement, c.table);
    c.run();
    // Example: for "Save Armor" the notice has to start with "Save Armor failed: " and contain
    // "disk full".
    const QString prefix = action + QStringLiteral(" failed: ");
    EXPECT_TRUE(waitUntil([&] { return noticeText(&window).startsWith(prefix); })) << noticeText(&window).toStdString();
    EXPECT_TRUE(noticeText(&window).contains(QString::fromLatin1(c.reason))) << noticeText(&window).toStdString();
    // Exactly one: none would mean that the error was swallowed, two that it was reported both by
    // the screen and on its way out.
    EXPECT_EQ(reported.size(), 1) << reported.join('\n').toStdString();
    // Several cases refuse UPDATE on assets. A trigger left behind would make the next CREATE
    // TRIGGER fail on the duplicate name and would spoil writes that are meant to work.
    if (c.statement != nullptr) {
      session->database().execute(
          QStringLiteral("DROP TRIGGER refuse_%1_%2").arg(QLatin1String(c.statement), QLatin1String(c.table)));
    }
    // Takes away this case's screen and what it left in the window. The layout is not a widget, so
    // it stays for the next place().
    qDeleteAll(window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    drainEvents();
  }
  // Nothing was written meanwhile.
  EXPECT_EQ(stored(QStringLiteral("coat"), QStringLiteral("name")), QStringLiteral("Iron Coat"));
  // The two seeded assets; a "Lamp" that got through would make three.
  EXPECT_EQ(count(QStringLiteral("assets")), QStringLiteral("2"));
  // This covers the refused picture as well as the unsupported one: a copy whose row could not be
  // updated must not stay in the folder.
  EXPECT_TRUE(thumbnailFiles().isEmpty());
}

// Saves the same text twice, first refused and then accepted, and follows the field's mark and
// tooltip through both.
TEST_F(ScreenWriteFailureTest, ASpecificationSavedAfterAFailureIsMarkedSavedAgain) {
  asset(QStringLiteral("coat"), QStringLiteral("Iron Coat"), QStringLiteral("armor"));
  auto* screen = place(new SupportingAssetWorkspaceScreen(*container, QStringLiteral("coat"), QStringLiteral("Details")));
  SupportingSpecificationEditor* editor = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    editor = screen->findChild<SupportingSpecificationEditor*>();
    return editor != nullptr && editor->isFilled();
  }));
  refuse("INSERT", "supporting_asset_profiles");
  editor->field(0)->setText(QStringLiteral("Heavy"));
  editor->save();
  EXPECT_TRUE(isFieldUnsaved(editor->field(0)));
  EXPECT_EQ(editor->field(0)->toolTip(), QStringLiteral("Not saved"));
  // The name that refuse() builds from its two arguments.
  session->database().execute(QStringLiteral("DROP TRIGGER refuse_INSERT_supporting_asset_profiles"));
  // The text is not set again, so the editor must still count "Heavy" as something to save after
  // the failure.
  editor->save();
  EXPECT_FALSE(isFieldUnsaved(editor->field(0)));
  EXPECT_EQ(editor->field(0)->toolTip(), QString());
  // The failure of the first save; the second adds nothing.
  EXPECT_EQ(reported.size(), 1);
}

// Each case is split in two: `ready` brings the screen to the point just before the write while
// the gate is open, and the function it returns performs the action with the gate held. Loading a
// screen therefore cannot be mistaken for the write being tested.
TEST_F(ScreenWriteFailureTest, EachWriteActionOfTheScreensWaitsForAHeldFoldWriteWithoutHoldingTheWindow) {
  asset(QStringLiteral("Blade-0"), QStringLiteral("Blade"), QStringLiteral("weapon"));
  asset(QStringLiteral("coat"), QStringLiteral("Iron Coat"), QStringLiteral("armor"));
  // Shared by the "Save Armor" case and by the two quick saves at the end. It returns the editor
  // once its fields are filled.
  const auto specificationEditor = [this] {
    auto* screen = place(new SupportingAssetWorkspaceScreen(*container, QStringLiteral("coat"), QStringLiteral("Details")));
    SupportingSpecificationEditor* editor = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      editor = screen->findChild<SupportingSpecificationEditor*>();
      return editor != nullptr && editor->isFilled();
    }));
    return editor;
  };
  // The column behind the editor's first field. It reads as an empty string while the asset has no
  // profile row, which is the `before` value of "Save Armor".
  const auto protection = [this] {
    return query(*package, QStringLiteral("SELECT protection FROM supporting_asset_profiles WHERE asset_id = 'coat';"));
  };
  const struct Case {
    const char* action;
    // Opens the screen (the gate still open) and returns the user's action.
    std::function<std::function<void()>()> ready;
    // Reads the value from the store as text, to be compared with `before` while the gate is held
    // and with `after` once it is open.
    std::function<QString()> stored;
    const char* before;
    const char* after;
    // What the screen shows once the write landed; empty when nothing to see.
    std::function<bool()> shows;
  } cases[] = {
      {"Create asset",
       [this]() -> std::function<void()> {
         auto* screen = place(new AssetBrowserScreen(*container));
         QTest::mouseClick(screen->findChild<QAbstractButton*>(QStringLiteral("asset-browser-create-fab")),
                           Qt::LeftButton);
         // The dialog is filled in here, so that the click alone is left for the held gate.
         QPushButton* submit = fillDialog("create-asset-name-field", QStringLiteral("Lamp"), "create-asset-submit-button");
         return [submit] { submit->click(); };
       },
       [this] { return count(QStringLiteral("assets"), QStringLiteral("name = 'Lamp'")); }, "0", "1",
       [this] {
         // The list on screen must take in the new row by itself, as nothing here reloads it.
         auto* screen = window.findChild<AssetBrowserScreen*>();
         const SearchableAssetList& shown = screen->paging().source();
         return std::any_of(shown.begin(), shown.end(),
                            [](const SearchableAssetRef& row) { return row->name == QStringLiteral("Lamp"); });
       }},
      {"Image import",
       [this]() -> std::function<void()> {
         auto* screen = place(new AssetBrowserScreen(*container));
         EXPECT_TRUE(waitUntil([&] { return !screen->paging().source().empty(); }));
         // More is left to the action than in the other cases, because confirming the picker
         // starts the import at once. The picking itself has to happen under the held gate.
         return [this, screen] {
           dialogs->answer(picture(QStringLiteral("Blade.png")));
           screen->tapAsset(QStringLiteral("Blade-0"));
           auto* dialog = openDialog<QDialog>();
           ASSERT_NE(dialog, nullptr);
           dialog->findChild<QPushButton*>(QStringLiteral("isolated-reference-add"))->click();
           // The copy goes on beside the window; the turns after it lets
           // its row reach the gate.
           EXPECT_TRUE(waitUntil([this] { return !thumbnailFiles().isEmpty(); }));
           // Without these turns the gate could be released before the row's write had reached it,
           // and the case would pass without having tested the wait.
           QTest::qWait(300);
         };
       },
       [this] { return QString::number(stored(QStringLiteral("Blade-0")).isEmpty() ? 0 : 1); }, "0", "1", {}},
      {"Save Armor",
       [specificationEditor]() -> std::function<void()> {
         SupportingSpecificationEditor* editor = specificationEditor();
         editor->field(0)->setText(QStringLiteral("Heavy"));
         // Uses the button, as a user would. The pointer is good until the case's widgets are
         // deleted at the end of the loop.
         return [editor] { editor->findChild<QAbstractButton*>("supporting-specification-save")->click(); };
       },
       protection, "", "Heavy",
       [this] {
         auto* editor = window.findChild<SupportingSpecificationEditor*>();
         return editor != nullptr && !isFieldUnsaved(editor->field(0));
       }},
      {"Update favorite",
       [this]() -> std::function<void()> {
         auto* button = place(new AssetFavoriteButton(*container, QStringLiteral("coat")));
         EXPECT_TRUE(waitUntil([&] { return button->isEnabled(); }));
         return [button] { button->click(); };
       },
       [this] { return stored(QStringLiteral("coat"), QStringLiteral("favorite")); }, "0", "1",
       [this] {
         auto* button = window.findChild<AssetFavoriteButton*>();
         return button->toolTip() == QStringLiteral("Remove from favorites");
       }},
      {"Edit details",
       [this]() -> std::function<void()> {
         auto* screen = place(new SupportingAssetWorkspaceScreen(*container, QStringLiteral("coat"),
                                                                   QStringLiteral("Details")));
         EXPECT_TRUE(waitUntil([&] { return screen->findChild<QWidget*>("supporting-edit-details") != nullptr; }));
         screen->editDetails();
         QPushButton* save = fillDialog("supporting-edit-name", QStringLiteral("Coat II"), "supporting-edit-save");
         return [save] { save->click(); };
       },
       [this] { return stored(QStringLiteral("coat"), QStringLiteral("name")); }, "Iron Coat", "Coat II",
       [this] {
         auto* screen = window.findChild<SupportingAssetWorkspaceScreen*>();
         const QList<ThemedLabel*> titles = screen->findChildren<ThemedLabel*>(QStringLiteral("asset-sheet-header-title"));
         return std::any_of(titles.begin(), titles.end(),
                            [](const ThemedLabel* title) { return title->fullText() == QStringLiteral("Coat II"); });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    reported.clear();
    // Runs before the hold is taken, so the screen can load and settle freely.
    const std::function<void()> act = c.ready();
    {
      FoldWriteHold fold(session->database());
      act();
      // Had the action waited for the gate on this thread, it could have returned only after the
      // hold ended, and holding() would be false here.
      EXPECT_TRUE(fold.holding()) << "the write held the window until the fold's write ended";
      // Shows that the write is really waiting. A write that went round the gate would already
      // have stored `after`.
      EXPECT_EQ(c.stored(), QString::fromLatin1(c.before));
      fold.release();
    }
    // The write lands on later turns, so the value is polled. The "Update favorite" case, for
    // example, goes from "0" to "1".
    EXPECT_TRUE(waitUntil([&] { return c.stored() == QString::fromLatin1(c.after); })) << c.stored().toStdString();
    // An empty std::function would throw if called; the image case has one.
    if (c.shows) {
      EXPECT_TRUE(waitUntil(c.shows));
    }
    EXPECT_TRUE(reported.isEmpty()) << reported.join('\n').toStdString();
    // Waiting for the gate is no failure, so neither the hook nor the user may hear of it.
    EXPECT_EQ(noticeText(&window), QString()) << "no failure shown";
    qDeleteAll(window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    drainEvents();
  }

  // The first save's pass is handed as the fold's write ends and taken on a
  // later turn of the window; a second save comes before that turn.
  SupportingSpecificationEditor* editor = specificationEditor();
  // Sets the text and clicks in one go, without turning the event loop, which the order of steps
  // below depends on.
  const auto saveNow = [editor](const QString& text) {
    editor->field(0)->setText(text);
    editor->findChild<QAbstractButton*>("supporting-specification-save")->click();
  };
  // Held by pointer so that the hold can be ended between the two saves.
  auto fold = std::make_unique<FoldWriteHold>(session->database());
  saveNow(QStringLiteral("Light"));
  fold->release();
  fold.reset();
  // No events may be processed between the release and this save. If they were, the first save
  // would finish before the second began, and the two could not overtake each other.
  saveNow(QStringLiteral("Padded"));
  EXPECT_TRUE(waitUntil([&] { return protection() == QStringLiteral("Padded"); })) << protection().toStdString();
  // The wait above ends as soon as "Padded" is seen. Draining the events and reading again catches
  // a late "Light" written over it.
  drainEvents();
  EXPECT_EQ(protection(), QStringLiteral("Padded")) << "the earlier save landed last";
  EXPECT_FALSE(isFieldUnsaved(editor->field(0)));
}

}  // namespace
}  // namespace zelk::testing
