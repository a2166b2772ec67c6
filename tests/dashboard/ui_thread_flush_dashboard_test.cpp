// The project housekeeping and the workspace's creations on a slow disk:
// every flush waits half a second, as on a USB stick or a network home.
// Creating a project, giving it a cover, removing it from the list,
// creating a story, a character and a wardrobe, moving a stray file to the
// project's trash and back never wait for one on the window's thread, and
// the window answers at once. Nor does what the next start finds after a
// crash: a move cut short, a damaged manifest put back from its backup, and
// a portable import after it.
#include "core/platform/file_dialogs.h"
#include "core/platform/file_system.h"
#include "core/platform/paths.h"
#include "features/project_resilience/application/portable_project_exporter.h"
#include "features/project_resilience/application/portable_project_import_coordinator.h"
#include "features/project_resilience/presentation/project_resilience_view.h"
#include "features/project_resilience/presentation/project_resilience_workspace_screen.h"
#include "features/projects/presentation/create_project_screen.h"
#include "features/projects/presentation/delete_project_dialog.h"
#include "features/projects/presentation/project_card.h"
#include "features/projects/presentation/project_list_screen.h"
#include "project_store/persistence/project_registry_service.h"
#include "project_store/persistence/project_store_providers.h"
#include "project_store/project_package/project_manifest.h"
#include "support/fake_file_dialogs.h"
#include "support/sqlite_shell.h"
#include "support/sync_probe.h"
#include "support/ui_hold_meter.h"
#include "workspace/explorer_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <iostream>

namespace zelk::testing {
namespace {

using namespace std::chrono_literals;

// A hang guard for the steps that flush often: several minutes.
constexpr std::chrono::milliseconds kSlowDiskGuard = 4min;

class UiThreadFlushDashboardTest : public ExplorerTest {
 protected:
  UiThreadFlushDashboardTest() { restart({fileDialogsProvider.overrideWithValue(std::shared_ptr<FileDialogs>(dialogs))}); }

  template <typename T = QWidget>
  T* shown(const QString& name) {
    T* found = nullptr;
    waitUntil([&] {
      found = find<T>(name);
      return found != nullptr && found->isVisible();
    });
    return found;
  }

  // Changing windows is the test's own step, not the user's.
  void showAlone(UiHoldMeter& meter, QWidget* screen, int width) {
    meter.aside([&] {
      host(screen, width, 800);
      return 0;
    });
  }

  std::vector<ProjectModel> registered(UiHoldMeter& meter) {
    return meter.aside([&] { return blockingWait(container->read(projectRegistryServiceProvider)->load()); });
  }

  void createInExplorer(const QString& type, const QString& name) {
    auto* button = shown<QToolButton>(QStringLiteral("explorer-create-asset"));
    ASSERT_NE(button, nullptr);
    button->click();
    drainEvents();
    QDialog* form = dialog(QStringLiteral("create-asset-dialog"));
    ASSERT_NE(form, nullptr);
    auto* types = form->findChild<QComboBox*>(QStringLiteral("create-asset-type"));
    ASSERT_NE(types, nullptr);
    types->setCurrentIndex(types->findText(type));
    QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("create-asset-name")), name);
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("create-asset-create")), Qt::LeftButton);
    drainEvents();
  }

  // Once the scan has offered it: the screen builds its buttons anew.
  void press(const QString& action) {
    QAbstractButton* button = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
          button = find<QAbstractButton>(action);
          return button != nullptr && button->isVisible() && button->isEnabled();
        },
        30000))
        << action.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
    drainEvents();
  }

  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
};

TEST_F(UiThreadFlushDashboardTest, ProjectHousekeepingOnASlowDiskMakesNoFlushOnTheWindowsThread) {
  const QString cover = QFileInfo(root()).absolutePath() + QStringLiteral("/cover.png");
  {
    QFile file(cover);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(64 * 1024, 'c'));
  }
  SyncProbe::SlowDisk slowDisk(kSlowFlushDelay);
  UiHoldMeter meter;

  QStringList went;
  const auto go = [&went](const QString& location) { went << location; };
  showAlone(meter, new CreateProjectScreen(*container, go), 900);
  QTest::keyClicks(shown<QLineEdit>(QStringLiteral("project-name-field")), QStringLiteral("Lintang"));
  // A second press while the first creates makes no second project.
  auto* create = shown<QWidget>(QStringLiteral("create-project-button"));
  ASSERT_NE(create, nullptr);
  QTest::mouseClick(create, Qt::LeftButton);
  drainEvents();
  QTest::mouseClick(create, Qt::LeftButton);
  QTest::keyClick(find<QLineEdit>(QStringLiteral("project-name-field")), Qt::Key_Return);
  // The new database alone flushes some forty times.
  ASSERT_TRUE(waitUntil([&] { return !went.isEmpty(); }, 120000));
  std::vector<ProjectModel> projects = registered(meter);
  ASSERT_EQ(projects.size(), 1u);
  const ProjectModel project = projects.front();
  EXPECT_EQ(went, QStringList{QStringLiteral("/studio/") + project.id()});
  EXPECT_TRUE(QFileInfo(project.localPath() + QStringLiteral("/manifest/project.json")).isFile());

  showAlone(meter, new ProjectListScreen(*container, go), 1100);
  const auto card = [&] { return shown<ProjectCard>(QStringLiteral("project-card-") + project.id()); };
  const auto choose = [&](const QString& value) {
    ProjectCard* shownCard = card();
    ASSERT_NE(shownCard, nullptr);
    for (QAction* entry : shownCard->menuButton()->menu()->actions()) {
      if (entry->data().toString() == value) entry->trigger();
    }
    drainEvents();
  };
  dialogs->answer(cover);
  choose(QStringLiteral("cover"));
  EXPECT_TRUE(waitUntil(
      [&] {
        const std::vector<ProjectModel> now = registered(meter);
        return now.size() == 1 && now.front().thumbnailPath().has_value();
      },
      30000));

  choose(QStringLiteral("delete"));
  DeleteProjectDialog* confirm = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (confirm = window->findChild<DeleteProjectDialog*>()) != nullptr; }));
  QTest::keyClicks(confirm->nameField(), QStringLiteral("Lintang"));
  QTest::mouseClick(confirm->deleteButton(), Qt::LeftButton);
  EXPECT_TRUE(waitUntil([&] { return registered(meter).empty(); }, 30000));
  const QString tombstones = meter.aside([&] {
    const QString file = blockingWait(container->read(projectRegistryServiceProvider)->registryFile());
    QFile stored(ProjectRegistryService::tombstonePathOf(file));
    return stored.open(QIODevice::ReadOnly) ? QString::fromUtf8(stored.readAll()) : QString();
  });
  EXPECT_TRUE(tombstones.contains(project.id())) << tombstones.toStdString();

  EXPECT_EQ(slowDisk.flushedByItsThread(), QStringList());
  EXPECT_LT(meter.longestMs(), kLongestUiHoldBesideSlowFlushesMs);
  std::cout << "longest hold of the window's thread: " << meter.longestMs() << " ms\n";
}

TEST_F(UiThreadFlushDashboardTest, CreatingAndTrashingInTheWorkspaceOnASlowDiskMakesNoFlushOnTheWindowsThread) {
  const ProjectPackage package = createPackage();
  const QString stray = package.assetsDirectory() + QStringLiteral("/images/stray.png");
  {
    QFile file(stray);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("stray");
  }
  open(package.projectId());
  showDesktop();

  SyncProbe::SlowDisk slowDisk(kSlowFlushDelay);
  UiHoldMeter meter;
  const auto count = [&](const QString& sql) {
    return meter.aside([&] { return sqliteShell(package.databaseFile(), sql).trimmed(); });
  };
  // The story last: its workspace then takes the explorer's place.
  createInExplorer(QStringLiteral("Character"), QStringLiteral("Arunika"));
  createInExplorer(QStringLiteral("Wardrobe"), QStringLiteral("Jubah"));
  createInExplorer(QStringLiteral("Story"), QStringLiteral("Lintang Senja"));
  EXPECT_TRUE(waitUntil(
      [&] {
        return count(QStringLiteral("SELECT group_concat(type, ',') FROM (SELECT type FROM assets ORDER BY type);")) ==
               QStringLiteral("character,story,wardrobe");
      },
      30000));
  const QString storyId = count(QStringLiteral("SELECT id FROM assets WHERE type = 'story';"));
  EXPECT_TRUE(QFileInfo(package.assetsDirectory() + QStringLiteral("/stories/") + storyId +
                        QStringLiteral("/references"))
                  .isDir());

  // The stray file goes to the trash from the repair view, and back from
  // the trash view.
  auto* repair = new ProjectResilienceWorkspaceScreen(*container, ProjectResilienceView::repair);
  showAlone(meter, repair, 1100);
  press(QStringLiteral("resilience-action-move-orphans-to-trash"));
  ASSERT_TRUE(waitUntil([&] { return repair->notice().has_value() && !repair->isBusy(); }, 30000));
  EXPECT_EQ(repair->notice(), QStringLiteral("Moved 1 orphan files to trash."));
  EXPECT_FALSE(QFileInfo::exists(stray));

  auto* trash = new ProjectResilienceWorkspaceScreen(*container, ProjectResilienceView::trash);
  showAlone(meter, trash, 1100);
  press(QStringLiteral("resilience-action-restore-latest"));
  ASSERT_TRUE(waitUntil([&] { return trash->notice().has_value() && !trash->isBusy(); }, 30000));
  EXPECT_TRUE(QFileInfo(stray).isFile());

  EXPECT_EQ(slowDisk.flushedByItsThread(), QStringList());
  EXPECT_LT(meter.longestMs(), kLongestUiHoldBesideSlowFlushesMs);
  std::cout << "longest hold of the window's thread: " << meter.longestMs() << " ms\n";
}

TEST_F(UiThreadFlushDashboardTest, WhatTheNextStartFindsAfterACrashIsMendedWithNoFlushOnTheWindowsThread) {
  const std::shared_ptr<ProjectRegistryService> registry = container->read(projectRegistryServiceProvider);
  const QString elsewhere = QFileInfo(root()).absolutePath() + QStringLiteral("/elsewhere");
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  const ProjectPackage moving = createPackage();
  const ProjectPackage reopened = createPackage();
  // Out of the package that moves.
  const QString archive = elsewhere + QStringLiteral("/Saga.zelkproject");
  ASSERT_TRUE(QFile::rename(
      blockingWait(PortableProjectExporter(elsewhere + QStringLiteral("/tmp")).exportPortable(moving)), archive));
  blockingWait(registry->load());
  // Found after the crash: a package cut short before its registration
  // whose manifest was being rewritten, and a registered one's too; the
  // backups are whole.
  const ProjectPackage admitted = createPackage();
  const auto damage = [](const ProjectPackage& package) {
    const QString manifest = package.manifestFile();
    ASSERT_TRUE(QFile::copy(manifest, manifest + QStringLiteral(".bak")));
    QFile file(manifest);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{\"projectId\": ");
  };
  damage(admitted);
  damage(reopened);
  // And a move to another folder, stopped before its rename.
  const QString movedTo = elsewhere + QLatin1Char('/') + paths::baseName(moving.root());
  {
    QFile marker(moving.root() + QLatin1Char('/') + ProjectPackage::kMovePendingMarkerName);
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write(QStringLiteral(R"({"projectId":"%1","source":"%2","destination":"%3"})")
                     .arg(moving.projectId(), QFileInfo(moving.root()).absoluteFilePath(), movedTo)
                     .toUtf8());
  }

  SyncProbe::SlowDisk slowDisk(kSlowFlushDelay);
  UiHoldMeter meter;
  // Each of their steps waits for flushes held half a second: beside
  // another program's writes they take close to a minute.
  const std::vector<ProjectModel> listed = blockingWait(registry->load(), kSlowDiskGuard);
  QMap<QString, QString> places;
  for (const ProjectModel& project : listed) places[project.id()] = project.localPath();
  EXPECT_EQ(places.value(moving.projectId()), movedTo);
  EXPECT_TRUE(QFileInfo(movedTo + QStringLiteral("/database/project.db")).isFile());
  EXPECT_TRUE(places.contains(admitted.projectId()));
  EXPECT_EQ(meter.aside([&] { return ProjectManifest::fromJsonText(fs::readFile(admitted.manifestFile())).projectId(); }),
            admitted.projectId());

  const ProjectPackage copy =
      blockingWait(PortableProjectImportCoordinator(*registry).importAndRegister(archive, root()), kSlowDiskGuard);
  const std::vector<ProjectModel> withTheCopy = registered(meter);
  EXPECT_TRUE(std::any_of(withTheCopy.begin(), withTheCopy.end(),
                          [&](const ProjectModel& project) { return project.id() == copy.projectId(); }));
  EXPECT_FALSE(QFileInfo::exists(copy.root() + QLatin1Char('/') + ProjectRegistryService::kImportMarkerName));

  EXPECT_EQ(slowDisk.flushedByItsThread(), QStringList());
  EXPECT_LT(meter.longestMs(), kLongestUiHoldBesideSlowFlushesMs);
  std::cout << "longest hold of the window's thread: " << meter.longestMs() << " ms\n";

  // The open's own flushes are the open's check (ui_thread_flush_open_test);
  // this one's is the manifest it puts back.
  const QStringList flushedBeforeTheOpen = slowDisk.flushedByItsThread();
  open(reopened.projectId());
  EXPECT_EQ(meter.aside([&] { return ProjectManifest::fromJsonText(fs::readFile(reopened.manifestFile())).projectId(); }),
            reopened.projectId());
  QStringList manifestFlushes = slowDisk.flushedByItsThread().mid(flushedBeforeTheOpen.size());
  manifestFlushes = manifestFlushes.filter(QStringLiteral("/manifest"));
  EXPECT_EQ(manifestFlushes, QStringList());
}

}  // namespace
}  // namespace zelk::testing
