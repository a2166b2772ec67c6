// The "Sidebar modules" dialog: what it starts from, what Save writes and
// who reads it again, and the saves it must not make.
#include "core/platform/file_system.h"
#include "features/explorer/application/project_sidebar_module_preferences_service.h"
#include "features/explorer/application/sidebar_module_preferences_providers.h"
#include "features/explorer/presentation/sidebar_modules_dialog.h"
#include "features/settings/application/sidebar_module_flags.h"
#include "workspace/explorer_fixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QToolButton>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::drainEvents;

// Drives the dialog as a user does: configure() opens it with the explorer's own button, press()
// clicks a button by its object name, and ticks() reads the six boxes back as one string of
// digits. The event queue is drained after each of these clicks, so that queued work has run
// before a test looks at the result.
class SidebarModulesDialogTest : public testing::ExplorerTest {
 protected:
  QDialog* configure() {
    find<QToolButton>(QStringLiteral("explorer-configure-modules"))->click();
    drainEvents();
    return dialog(QStringLiteral("sidebar-modules-dialog"));
  }

  // "wardrobe weapons storyItems creatures armor accessories" as 0/1.
  static QString ticks(QDialog* form) {
    QString text;
    for (const char* key : {"wardrobe", "weapons", "storyItems", "creatures", "armor", "accessories"}) {
      // The order of the keys is the order of the digits in the expected strings. A box that is
      // missing reads as 0, just like one that is not ticked.
      auto* box = form->findChild<QCheckBox*>(QStringLiteral("sidebar-modules-") + QLatin1String(key));
      text += box != nullptr && box->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    }
    return text;
  }

  static void press(QDialog* form, const char* name) {
    // The name must belong to a button inside the form, as the result of the search is used
    // without a check.
    form->findChild<QPushButton*>(QLatin1String(name))->click();
    drainEvents();
  }

  static QString file(const ProjectPackage& package) { return ProjectSidebarModulePreferencesService::fileOf(package); }
};

TEST_F(SidebarModulesDialogTest, SaveWritesTheFileAndTheExplorerAndHubReadItAgain) {
  const ProjectPackage package = openWithExplorer();
  const QString projectId = package.projectId();
  // The listener is in place before the save, so the flags are already in use when the file
  // changes. The read further down then shows whether the save made them load again.
  ProviderSubscription hub = container->listen(sidebarModuleFlagsProvider(projectId), [](const auto&) {});
  QDialog* form = configure();
  ASSERT_NE(form, nullptr);
  // An empty project's recommendation.
  EXPECT_EQ(ticks(form), QStringLiteral("000111"));
  press(form, "sidebar-modules-preset-fantasy");
  EXPECT_EQ(ticks(form), QStringLiteral("111111"));
  press(form, "sidebar-modules-preset-drama");
  EXPECT_EQ(ticks(form), QStringLiteral("101001"));
  // One tick on top of the drama preset turns 101001 into 111001, which neither preset used here
  // gives. The file must therefore follow the boxes and not the last preset pressed.
  form->findChild<QCheckBox*>(QStringLiteral("sidebar-modules-weapons"))->setChecked(true);
  press(form, "sidebar-modules-save");

  // The save goes on after the click returns, so the test waits for the file before reading it.
  ASSERT_TRUE(testing::waitUntil([&] { return fs::exists(file(package)); }));
  EXPECT_EQ(fs::readFile(file(package)).toStdString(),
            "{\n  \"version\": 5,\n  \"factions\": false,\n  \"relationshipMap\": false,\n  \"weapons\": true,\n"
            "  \"storyItems\": true,\n  \"wardrobe\": true,\n  \"creatures\": false,\n  \"armor\": false,\n"
            "  \"accessories\": true\n}\n");
  // Waiting only for the last entry lets the full comparison below print both texts if they
  // differ. The saved 111001 puts wardrobe, accessories, weapons and story items under the objects
  // heading, while creatures and armor have no entry.
  ASSERT_TRUE(testing::waitUntil([&] { return structure().endsWith(QLatin1String("story-items")); }));
  EXPECT_EQ(structure(), QStringLiteral("STORY|story|CAST & CHARACTERS|character|WORLD & CREATURES|WORLD|environment|"
                                        "OBJECTS & LOADOUT|wardrobe|accessories|weapons|story-items"));
  // The value is dereferenced next, and there is none until the provider has loaded its data.
  ASSERT_TRUE(testing::waitUntil([&] { return container->read(sidebarModuleFlagsProvider(projectId)).isData(); }));
  EXPECT_EQ(*container->read(sidebarModuleFlagsProvider(projectId)).valueOrNull(),
            (SidebarModuleFlags{true, true, true}));

  // The dialog opens again from what was saved.
  form = configure();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(ticks(form), QStringLiteral("111001"));
  press(form, "sidebar-modules-cancel");
}

TEST_F(SidebarModulesDialogTest, AFileLargerThanAnyStateFileIsSetAsideForTheRecommendation) {
  const ProjectPackage package = createPackage();
  ProjectSidebarModulePreferences everything;
  // With weapons and story items on, an accepted file would show ones in the second and third
  // place, so it cannot be mistaken for the recommended 000111.
  everything.weapons = everything.storyItems = true;
  // A valid document all the same: only its size gives it away.
  fs::writeFileSynced(file(package), everything.toFileText() + QByteArray(fs::kStateFileMaxBytes, ' '));
  // The oversized file is there before the app starts again, so the project's first load of its
  // preferences meets it.
  restart();
  open(package.projectId());
  showExplorer();
  drainEvents();
  QDialog* form = configure();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(ticks(form), QStringLiteral("000111"));
  press(form, "sidebar-modules-cancel");
  // The file leaves its own name and exactly one renamed copy lies beside it, so its content is
  // kept. Cancel writes no new file in its place.
  EXPECT_FALSE(fs::exists(file(package)));
  EXPECT_EQ(QDir(QFileInfo(file(package)).absolutePath())
                .entryList({QStringLiteral("sidebar_modules.json.unreadable-*")}, QDir::Files)
                .size(),
            1);
}

TEST_F(SidebarModulesDialogTest, CancelAndAProjectClosedMeanwhileWriteNothing) {
  const ProjectPackage package = openWithExplorer();
  QDialog* form = configure();
  ASSERT_NE(form, nullptr);
  press(form, "sidebar-modules-preset-fantasy");
  press(form, "sidebar-modules-cancel");
  EXPECT_FALSE(fs::exists(file(package)));

  form = configure();
  ASSERT_NE(form, nullptr);
  // The close is waited for while the dialog is still up, so Save is pressed when the project is
  // already gone and must not create the file.
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  drainEvents();
  press(form, "sidebar-modules-save");
  EXPECT_FALSE(fs::exists(file(package)));
}

TEST_F(SidebarModulesDialogTest, AFailedSaveShowsTheNoticeAndKeepsThePreferences) {
  const ProjectPackage package = openWithExplorer();
  // Taken before the attempt, so that the last check can tell that the explorer did not take over
  // the fantasy preset that was never stored.
  const QString before = structure();
  // The temporary file's name is taken by a folder, so the write fails.
  fs::createDirectories(file(package) + QStringLiteral(".tmp/held"));
  QDialog* form = configure();
  ASSERT_NE(form, nullptr);
  press(form, "sidebar-modules-preset-fantasy");
  press(form, "sidebar-modules-save");
  ASSERT_TRUE(testing::waitUntil([&] { return !notice().isEmpty(); }));
  EXPECT_EQ(notice(), QStringLiteral("Sidebar settings could not be saved. Check storage access."));
  EXPECT_EQ(structure(), before);
}

// Stands in for the provider's loader and always fails. The co_return is never reached, but it
// makes the function a coroutine, so the exception is kept in the task and reaches whoever awaits
// it instead of the caller that starts it.
QCoro::Task<ProjectSidebarModulePreferences> unreadable(Ref, QString) {
  throw StateError(QStringLiteral("database is locked"));
  co_return ProjectSidebarModulePreferences{};
}

TEST_F(SidebarModulesDialogTest, WhileThePreferencesFailItStartsFromTheDefault) {
  openWithExplorer({projectSidebarModulePreferencesProvider.overrideWith(unreadable)});
  // The warning shows that the failure has reached the explorer. Opening the dialog earlier could
  // test the loading state instead.
  ASSERT_TRUE(testing::waitUntil([&] { return find(QStringLiteral("explorer-modules-warning")) != nullptr; }));
  QDialog* form = configure();
  ASSERT_NE(form, nullptr);
  // The default differs from an empty project's recommendation, 000111, only in the wardrobe
  // digit, so this value tells which of the two the dialog started from.
  EXPECT_EQ(ticks(form), QStringLiteral("100111"));
  press(form, "sidebar-modules-cancel");
}

}  // namespace
}  // namespace zelk
