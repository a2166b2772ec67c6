// Every write a screen starts, run against a store that refuses it: the
// user sees "<action> failed: <reason>" at the foot of the window, the error
// hook hears of it once, and a field whose save failed shows it is unsaved.
#include "assets_fixture.h"
#include "core/async/launch.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_unsaved_field.h"
#include "features/assets/application/asset_pagination_controller.h"
#include "features/assets/presentation/asset_browser_screen.h"
#include "features/assets/presentation/asset_favorite_button.h"
#include "features/production_assets/presentation/supporting_asset_workspace_screen.h"
#include "references/reference_test_support.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace zelk::testing {
namespace {

class ScreenWriteFailureTest : public AssetsProjectTest {
 protected:
  void SetUp() override {
    AssetsProjectTest::SetUp();
    previousHook = async::setUnhandledErrorHook(
        [this](std::exception_ptr error) { reported << async::describeException(error); });
    window.resize(1000, 760);
    new NoticeHost(&window);
    new QVBoxLayout(&window);
    window.show();
  }
  void TearDown() override {
    async::setUnhandledErrorHook(previousHook);
    qDeleteAll(window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    drainEvents();
    AssetsProjectTest::TearDown();
  }
  template <typename T>
  T* place(T* screen) {
    window.layout()->addWidget(screen);
    drainEvents();
    return screen;
  }
  // The next write of `statement` to `table` fails as a full disk would.
  void refuse(const char* statement, const char* table) {
    session->database().execute(QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE %1 ON %2 "
                                               "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                                    .arg(QLatin1String(statement), QLatin1String(table)));
  }

  // Picks `file` for the first asset's picture in the asset browser.
  void importThumbnail(const QString& file) {
    auto* screen = place(new AssetBrowserScreen(*container));
    ASSERT_TRUE(waitUntil([&] { return !screen->paging().source().empty(); }));
    dialogs->answer(picture(file));
    screen->tapAsset(QStringLiteral("Blade-0"));
    auto* dialog = openDialog<QDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>(QStringLiteral("isolated-reference-add"))->click();
  }

  QWidget window;
  async::UnhandledErrorHook previousHook;
  QStringList reported;
};

TEST_F(ScreenWriteFailureTest, EachWriteActionOfTheScreensShowsItsFailureToTheUser) {
  asset(QStringLiteral("Blade-0"), QStringLiteral("Blade"), QStringLiteral("weapon"));
  asset(QStringLiteral("coat"), QStringLiteral("Iron Coat"), QStringLiteral("armor"));
  const struct Case {
    const char* action;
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
         ASSERT_TRUE(waitUntil([&] {
           editor = screen->findChild<SupportingSpecificationEditor*>();
           return editor != nullptr && editor->isFilled();
         }));
         editor->field(0)->setText(QStringLiteral("Heavy"));
         editor->save();
         for (int i = 0; i < 3; ++i) EXPECT_TRUE(isFieldUnsaved(editor->field(i)));
         EXPECT_EQ(editor->field(0)->text(), QStringLiteral("Heavy"));
       }},
      // Its failure used to reach the error hook only.
      {"Update favorite", "UPDATE", "assets", "disk full",
       [this] {
         auto* button = place(new AssetFavoriteButton(*container, QStringLiteral("coat")));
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
    const QString prefix = action + QStringLiteral(" failed: ");
    EXPECT_TRUE(waitUntil([&] { return noticeText(&window).startsWith(prefix); })) << noticeText(&window).toStdString();
    EXPECT_TRUE(noticeText(&window).contains(QString::fromLatin1(c.reason))) << noticeText(&window).toStdString();
    EXPECT_EQ(reported.size(), 1) << reported.join('\n').toStdString();
    if (c.statement != nullptr) {
      session->database().execute(
          QStringLiteral("DROP TRIGGER refuse_%1_%2").arg(QLatin1String(c.statement), QLatin1String(c.table)));
    }
    qDeleteAll(window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    drainEvents();
  }
  // Nothing was written meanwhile.
  EXPECT_EQ(stored(QStringLiteral("coat"), QStringLiteral("name")), QStringLiteral("Iron Coat"));
  EXPECT_EQ(count(QStringLiteral("assets")), QStringLiteral("2"));
  EXPECT_TRUE(thumbnailFiles().isEmpty());
}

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
  session->database().execute(QStringLiteral("DROP TRIGGER refuse_INSERT_supporting_asset_profiles"));
  editor->save();
  EXPECT_FALSE(isFieldUnsaved(editor->field(0)));
  EXPECT_EQ(editor->field(0)->toolTip(), QString());
  EXPECT_EQ(reported.size(), 1);
}

}  // namespace
}  // namespace zelk::testing
