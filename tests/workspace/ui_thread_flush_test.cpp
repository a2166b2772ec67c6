// A session on a slow disk: every flush waits half a second, as on a USB
// stick or a network home. Clicking through the explorer, opening
// workspaces, typing a scene and choosing the theme, the accent and the
// asset view never waits for one on the window's thread:
// each flush goes to a thread of its own, and the window answers at once.
#include "app/bootstrap/app_preferences.h"
#include "core/platform/preferences.h"
#include "features/assets/presentation/asset_browser_screen.h"
#include "features/settings/presentation/theme_settings_screen.h"
#include "features/story/presentation/story_structure_title_dialog.h"
#include "features/story/presentation/story_workspace_screen.h"
#include "support/sqlite_shell.h"
#include "support/sync_probe.h"
#include "support/ui_hold_meter.h"
#include "workspace/explorer_fixture.h"
#include "workspace/story_tree_steps.h"

#include <QPlainTextEdit>
#include <QFile>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <iostream>

namespace zelk::testing {
namespace {

using namespace std::chrono_literals;

class UiThreadFlushTest : public ExplorerTest {
 protected:
  // At the row's middle, or where a radio button takes clicks: its mark.
  void click(const QString& rowName, bool atTheMark = false) {
    QWidget* row = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      row = find(rowName);
      return row != nullptr && row->isVisible();
    })) << rowName.toStdString();
    QTest::mouseClick(row, Qt::LeftButton, {}, atTheMark ? QPoint(8, row->height() / 2) : row->rect().center());
    drainEvents();
  }
};

TEST_F(UiThreadFlushTest, ClickingAndTypingOnASlowDiskMakesNoFlushOnTheWindowsThread) {
  const ProjectPackage package = createPackage();
  const QString projectId = package.projectId();
  addCharacter(package, QStringLiteral("c1"), QStringLiteral("Arunika"));
  addCharacter(package, QStringLiteral("c2"), QStringLiteral("Bayu"));
  addAsset(package, QStringLiteral("a1"), QStringLiteral("armor"), QStringLiteral("Kulit Naga"));
  addAsset(package, QStringLiteral("novel-1"), QStringLiteral("story"), QStringLiteral("Lintang Senja"));
  write(package, QStringLiteral("INSERT INTO stories (asset_id, project_id, title) VALUES ('novel-1', '%1', "
                                "'Lintang Senja');")
                     .arg(projectId));
  const QString preferenceFile = root() + QStringLiteral("/config/preferences.ini");
  restart(appPreferencesOverrides(std::make_shared<QSettingsPreferences>(preferenceFile)));
  // A commit that meets the fold's start of the log's next round waits for
  // that round's header to reach the disk (FoldGiveWayTest): a wait kept
  // on purpose, so the journey runs after the open's fold, and the next
  // comes only after it.
  ProjectDatabase& database = open(projectId)->database();
  database.setIdleLogFoldDelay(std::chrono::hours(1));
  ASSERT_TRUE(waitUntil([&] { return database.idleLogFolds() > 0; }, 20000));
  showDesktop();

  SyncProbe::SlowDisk slowDisk(500ms);
  UiHoldMeter meter;
  for (const char* row : {"explorer-row-c1", "explorer-row-a1", "explorer-row-c2", "explorer-row-c1"}) {
    click(QString::fromLatin1(row));
  }
  click(QStringLiteral("explorer-row-novel-1"));
  StoryWorkspaceScreen* screen = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    screen = window->findChild<StoryWorkspaceScreen*>(QStringLiteral("story-novel-1"));
    return screen != nullptr && screen->isVisible();
  }));
  createThroughStoryDialog(screen, QStringLiteral("+ Add Chapter"));
  createThroughStoryDialog(screen, QStringLiteral("+ Add Scene"));
  ASSERT_TRUE(waitUntil([&] { return screen->selectedSceneId().has_value(); }));
  auto* editor = screen->findChild<QPlainTextEdit*>(QStringLiteral("scene-draft-editor"));
  ASSERT_NE(editor, nullptr);
  for (const QString& words : {QStringLiteral("Angin dari utara"), QStringLiteral(" dan barat")}) {
    QTest::keyClicks(editor, words);
    drainEvents();
  }
  const auto draft = [&] {
    return meter.aside([&] {
      return sqliteShell(package.databaseFile(), QStringLiteral("SELECT content FROM scene_beats WHERE beat_type = "
                                                                "'draft';"))
          .trimmed();
    });
  };
  EXPECT_TRUE(waitUntil([&] { return draft() == QStringLiteral("Angin dari utara dan barat"); }, 30000));
  click(QStringLiteral("explorer-row-a1"));

  // Changing windows is the test's own step, not the user's.
  const auto showAlone = [&](QWidget* screen, int width) {
    meter.aside([&] {
      host(screen, width);
      return 0;
    });
  };
  showAlone(new ThemeSettingsScreen(*container), 900);
  // Ends where the other tests of the process expect the theme to be.
  for (const char* choice : {"theme-mode-dark", "theme-accent-ocean", "theme-mode-light", "theme-accent-zelkPurple"}) {
    const QString name = QString::fromLatin1(choice);
    click(name, name.startsWith(QLatin1String("theme-mode-")));
  }
  showAlone(new AssetBrowserScreen(*container), 1100);
  click(QStringLiteral("asset-browser-list-view"));
  // Read as text: a QSettings of the file here could write what the app's
  // worker is about to.
  const auto stored = [&] {
    return meter.aside([&] {
      QFile file(preferenceFile);
      return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    });
  };
  EXPECT_TRUE(waitUntil(
      [&] {
        const QString text = stored();
        return text.contains(QStringLiteral("appearance.theme_mode=light\n")) &&
               text.contains(QStringLiteral("appearance.theme_accent=zelkPurple\n")) &&
               text.contains(QStringLiteral("asset_browser.view_mode=list\n"));
      },
      30000))
      << stored().toStdString();

  EXPECT_EQ(slowDisk.flushedByItsThread(), QStringList());
  EXPECT_LT(meter.longestMs(), kLongestUiHoldMs);
  std::cout << "longest hold of the window's thread: " << meter.longestMs() << " ms\n";
}

}  // namespace
}  // namespace zelk::testing
