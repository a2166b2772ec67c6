// The app shell's open-state machine over real packages and the real session
// controller: only the newest open request decides the page, each failure
// shows its text, and a locked project goes through the lock screen.
#include "app/shell/zelk_app_shell.h"
#include "core/security/presentation/project_lock_screen.h"
#include "core/time/clock.h"
#include "core/time/project_clock_provider.h"
#include "database/project/project_database.h"
#include "database/project/project_database_errors.h"
#include "features/dashboard/presentation/cinematic_project_hero.h"
#include "features/story/presentation/story_workspace_screen.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/selection/selection_controller.h"
#include "project_store/persistence/project_registry_service.h"
#include "project_store/persistence/project_session_lock.h"
#include "project_store/project_package/project_package_service.h"
#include "shell/shell_fixture.h"
#include "support/async/fake_timer_source.h"
#include "support/fake_clock.h"
#include "support/sqlite_shell.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

#include <set>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::waitUntil;

QString shownKind(const ProjectOpenState& state) {
  if (std::holds_alternative<ProjectOpenIdle>(state)) return "idle";
  if (std::holds_alternative<ProjectOpening>(state)) return "opening";
  if (std::holds_alternative<ProjectOpenLocked>(state)) return "locked";
  return "failed";
}

QString labelText(QWidget& root, const QString& objectName) {
  auto* label = root.findChild<QLabel*>(objectName);
  return label != nullptr ? label->text() : QStringLiteral("<none>");
}

class ZelkAppShellTest : public testing::ShellTest {
 protected:
  // Around a label, or around the project's workspace.
  std::unique_ptr<ZelkAppShell> shellFor(std::optional<QString> projectId, bool workspace = false) {
    ZelkAppShell::ContentBuilder content;
    if (!workspace) {
      content = [] {
        auto* label = new QLabel(QStringLiteral("content"));
        label->setObjectName(QStringLiteral("content-label"));
        return label;
      };
    }
    auto shell = std::make_unique<ZelkAppShell>(*container, *router, std::move(content), [] {}, projectId);
    shell->resize(1280, 720);
    shell->show();
    // Every state the shell passes through, with the project open at that
    // moment.
    QObject::connect(shell.get(), &ZelkAppShell::stateChanged, shell.get(), [this, raw = shell.get()] {
      seen.push_back({shownKind(raw->state()), openProjectId().value_or(QString())});
    });
    return shell;
  }

  // Story "s1" with scenes "Scene 1" and "Scene 2" in the open project,
  // selected in the shell's workspace, its window active.
  void openStoryOfTwoScenes(ZelkAppShell& shell, const ProjectPackage& package) {
    ASSERT_TRUE(waitUntil([&] {
      return openProjectId() == package.projectId() && std::holds_alternative<ProjectOpenIdle>(shell.state());
    }));
    const std::shared_ptr<ProjectSession> session = readOpenProjectSession(*container);
    ASSERT_NE(session, nullptr);
    ProjectDatabase& database = session->database();
    database.execute(QStringLiteral("INSERT INTO stories (asset_id, project_id, title, synopsis, genre) "
                                    "VALUES ('s1', ?, 'Langit Utara', 's', 'g')"),
                     {package.projectId()});
    database.execute(QStringLiteral("INSERT INTO story_chapters (id, story_id, title, chapter_number, sort_order) "
                                    "VALUES ('c1', 's1', 'Bab Satu', 1, 0)"));
    for (const char* scene : {"1", "2"}) {
      const QString n = QString::fromUtf8(scene);
      database.execute(QStringLiteral("INSERT INTO story_scenes (id, story_id, chapter_id, title, scene_number, "
                                      "sort_order, created_at, updated_at) VALUES ('n%1', 's1', 'c1', 'Scene %1', "
                                      "%1, %1, 0, 0)")
                           .arg(n));
      database.execute(QStringLiteral("INSERT INTO scene_beats (id, scene_id, beat_type, content, sort_order) "
                                      "VALUES ('n%1_draft', 'n%1', 'draft', 'Draf adegan %1.', 0)")
                           .arg(n));
    }
    shell.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shell.window()));
    container->notifier(selectionProvider)->select(SelectionModel{QStringLiteral("s1"), AssetType::story,
                                                                  package.projectId()});
  }

  std::vector<std::pair<QString, QString>> seen;
};

// A screen found right after the shell is built (by a click or a test) must
// be the one that stays: a second build left the first alive but hidden
// until its deletion, and what it started was lost with it.
TEST_F(ZelkAppShellTest, AScreenWithoutAProjectIsBuiltOnce) {
  int built = 0;
  ZelkAppShell shell(*container, *router, [&built] {
    ++built;
    auto* label = new QLabel(QStringLiteral("content"));
    label->setObjectName(QStringLiteral("content-label"));
    return label;
  }, [] {}, std::nullopt);
  shell.resize(1280, 720);
  shell.show();
  const QPointer<QLabel> first = shell.findChild<QLabel*>(QStringLiteral("content-label"));
  testing::drainEvents();
  EXPECT_EQ(built, 1);
  EXPECT_FALSE(first.isNull());
  EXPECT_EQ(shell.findChildren<QLabel*>(QStringLiteral("content-label")).size(), 1);
}

TEST_F(ZelkAppShellTest, ASlowerFirstOpenOvertakenBySecondNeverShowsTheFirstProject) {
  const QString a = createPackage().projectId();
  const QString b = createPackage().projectId();
  manager->holds.insert(a, Completer<void>());
  auto shell = shellFor(a);
  EXPECT_TRUE(std::holds_alternative<ProjectOpenIdle>(shell->state())) << "the open starts on a later turn";
  ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<ProjectOpening>(shell->state()); }));
  EXPECT_EQ(labelText(*shell->currentPage(), "project-open-title"), "Memuat proyek…");

  shell->setProjectId(b);
  testing::drainEvents();
  manager->holds.value(a).complete();
  ASSERT_TRUE(waitUntil(
      [&] { return openProjectId() == b && std::holds_alternative<ProjectOpenIdle>(shell->state()); }));
  testing::drainEvents();

  EXPECT_EQ(manager->opened, QStringList({a, b})) << "A did open, late";
  for (const auto& [kind, open] : seen) {
    if (kind == "idle") {
      EXPECT_EQ(open, b) << "a project frame while " << open.toStdString() << " was open";
    }
  }
  EXPECT_EQ(seen.back().first, "idle");
  EXPECT_EQ(labelText(*shell->currentPage(), "content-label"), "content");

  // A route without a project leaves at once; the open still running for the
  // old project changes nothing.
  const QString c = createPackage().projectId();
  manager->holds.insert(c, Completer<void>());
  shell->setProjectId(c);
  ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<ProjectOpening>(shell->state()); }));
  // B's close (its database's on a worker) comes first: the open of C is
  // running once the manager has it.
  ASSERT_TRUE(waitUntil([&] { return manager->asked.contains(c); }));
  shell->setProjectId(std::nullopt);
  EXPECT_TRUE(std::holds_alternative<ProjectOpenIdle>(shell->state()));
  seen.clear();
  manager->holds.value(c).complete();
  ASSERT_TRUE(waitUntil([&] { return openProjectId() == c; }));
  testing::drainEvents();
  EXPECT_TRUE(seen.empty());
}

TEST_F(ZelkAppShellTest, EachFailureShowsItsPageText) {
  const auto sqliteCause = [] { return std::make_exception_ptr(StateError(QStringLiteral("disk"))); };
  struct Case {
    const char* name;
    std::function<std::exception_ptr()> error;
    QString message;
  };
  const QString busy = QStringLiteral(
      "Proyek memiliki sesi aktif atau penanda sesi lama. Tutup aplikasi lain yang memakai proyek ini. Jika masih "
      "terkunci, pulihkan penanda sesi setelah mencadangkan proyek.");
  const std::vector<Case> cases = {
      {"session busy", [] { return std::make_exception_ptr(ProjectSessionBusyException("held")); }, busy},
      {"state error with the held text",
       [] { return std::make_exception_ptr(StateError(ProjectSessionLock::kHeldMessage)); }, busy},
      {"write refused",
       [&] { return std::make_exception_ptr(ProjectDatabaseWriteFailedException("/p/project.db", sqliteCause())); },
       "Penyimpanan proyek menolak penulisan. Bebaskan ruang disk atau pulihkan izin tulis folder proyek, lalu coba "
       "lagi."},
      {"unavailable",
       [&] { return std::make_exception_ptr(ProjectDatabaseUnavailableException("/p/project.db", sqliteCause())); },
       "Lokasi penyimpanan proyek tidak dapat diakses. Pastikan drive atau lokasi kustom terpasang, lalu coba lagi."},
      {"unreadable",
       [&] { return std::make_exception_ptr(ProjectDatabaseUnreadableException("/p/project.db", sqliteCause())); },
       "Basis data proyek tidak dapat dibaca. Cadangkan folder proyek sebelum mencoba pemulihan backup."},
      {"database locked",
       [&] { return std::make_exception_ptr(ProjectDatabaseLockedException("/p/project.db", sqliteCause())); },
       "Proyek sedang dibuka aplikasi lain. Tutup aplikasi yang memakai proyek ini, lalu coba lagi."},
      {"state error with another text",
       [] { return std::make_exception_ptr(StateError(QStringLiteral("something else"))); },
       "Periksa lokasi folder, izin akses, dan kondisi berkas proyek, lalu coba lagi."},
      {"anything else", [] { return std::make_exception_ptr(std::runtime_error("boom")); },
       "Periksa lokasi folder, izin akses, dan kondisi berkas proyek, lalu coba lagi."},
  };
  const QString id = createPackage().projectId();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager->failures.insert(id, c.error);
    auto shell = shellFor(id);
    ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<ProjectOpenFailed>(shell->state()); }));
    EXPECT_EQ(labelText(*shell->currentPage(), "project-open-title"), "Proyek tidak dapat dibuka");
    EXPECT_EQ(labelText(*shell->currentPage(), "project-open-failure-message"), c.message);
    EXPECT_NE(shell->currentPage()->findChild<QWidget*>("project-open-retry"), nullptr);
    EXPECT_NE(shell->currentPage()->findChild<QPushButton*>("project-open-back"), nullptr);
  }

  // "Coba lagi" opens again; "Kembali ke Projects" leaves for the list.
  manager->failures.remove(id);
  auto shell = shellFor(id);
  manager->failures.insert(id, cases.back().error);
  ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<ProjectOpenFailed>(shell->state()); }));
  manager->failures.remove(id);
  QTest::mouseClick(shell->currentPage()->findChild<QWidget*>("project-open-retry"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<ProjectOpenIdle>(shell->state()); }));
  EXPECT_EQ(openProjectId(), id);

  manager->failures.insert(id, cases.back().error);
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  auto failed = shellFor(id);
  ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<ProjectOpenFailed>(failed->state()); }));
  router->go(QStringLiteral("/dashboard"));
  QTest::mouseClick(failed->currentPage()->findChild<QPushButton*>("project-open-back"), Qt::LeftButton);
  EXPECT_EQ(router->currentLocation(), QString("/projects"));
}

// A resize across the width where the desktop frame gives way to the mobile
// one, and back, moves the story into the other frame as it is: the second
// scene stays open with the keyboard in its draft and the caret where it
// was, through both of the writer's layouts, and keys typed next without a
// click land in that scene.
TEST_F(ZelkAppShellTest, AResizeAcrossTheFramesKeepsTheOpenSceneItsFocusAndCaret) {
  const ProjectPackage package = createPackage();
  auto shell = shellFor(package.projectId(), true);
  ASSERT_NO_FATAL_FAILURE(openStoryOfTwoScenes(*shell, package));
  const auto story = [&] { return shell->findChild<StoryWorkspaceScreen*>(QStringLiteral("story-s1")); };
  const auto editor = [&] { return shell->findChild<QPlainTextEdit*>(QStringLiteral("scene-draft-editor")); };
  ASSERT_TRUE(waitUntil([&] { return story() != nullptr && story()->selectedSceneId() == QStringLiteral("n1"); }));
  ASSERT_TRUE(waitUntil([&] { return editor()->toPlainText() == QStringLiteral("Draf adegan 1."); }));

  // The writer clicks the second scene and puts the caret after "Draf".
  auto* tree = shell->findChild<QTreeWidget*>(QStringLiteral("story-chapter-tree"));
  const QList<QTreeWidgetItem*> lines = tree->findItems(QStringLiteral("Scene 2"), Qt::MatchRecursive);
  ASSERT_EQ(lines.size(), 1);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(lines.front()).center());
  ASSERT_TRUE(waitUntil([&] { return editor()->toPlainText() == QStringLiteral("Draf adegan 2."); }));
  QTextCursor caret = editor()->textCursor();
  caret.setPosition(4);
  editor()->setTextCursor(caret);
  ASSERT_EQ(QApplication::focusWidget(), editor());
  const QPointer<StoryWorkspaceScreen> first = story();

  // Every pair of frame and writer layout, there and back.
  std::set<std::pair<bool, StoryWriterLayout>> passed;
  for (const QSize size : {QSize(900, 700), QSize(1400, 900), QSize(900, 420), QSize(1100, 520), QSize(1400, 900)}) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
    shell->resize(size);
    testing::drainEvents();
    const bool desktop = shell->findChild<QWidget*>(QStringLiteral("desktop-shell")) != nullptr;
    EXPECT_EQ(desktop, size.width() >= ZelkAppShell::kDesktopMinWidth);
    ASSERT_EQ(story(), first.data()) << "moved, not built anew";
    passed.insert({desktop, story()->layout()});
    EXPECT_EQ(story()->selectedSceneId(), QStringLiteral("n2"));
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("Draf adegan 2."));
    // Where the window sends the keys (the offscreen platform may leave the
    // window itself inactive after a frame is shown).
    EXPECT_EQ(shell->window()->focusWidget(), editor()) << (shell->window()->focusWidget() ? shell->window()->focusWidget()->objectName().toStdString() + " " + shell->window()->focusWidget()->metaObject()->className() : "none");
    EXPECT_EQ(editor()->textCursor().position(), 4);
  }
  EXPECT_EQ(passed.size(), 4u) << "both frames with both writer layouts";

  QTest::keyClicks(shell->window()->focusWidget(), QStringLiteral(" RESIZEMARK"));
  EXPECT_EQ(editor()->toPlainText(), QStringLiteral("Draf RESIZEMARK adegan 2."));
  const auto stored = [&](const char* scene) {
    return testing::sqliteShell(package.databaseFile(),
                                QStringLiteral("SELECT content FROM scene_beats WHERE id = '%1_draft';")
                                    .arg(QString::fromUtf8(scene)))
        .trimmed();
  };
  EXPECT_TRUE(waitUntil([&] { return stored("n2") == QStringLiteral("Draf RESIZEMARK adegan 2."); }))
      << stored("n2").toStdString();
  EXPECT_EQ(stored("n1"), QStringLiteral("Draf adegan 1."));
}

// A story screen built again (the writer went to another page and came back,
// or to another tab) opens the scene the writer had open, with the keys in
// its draft, not the story's first scene.
TEST_F(ZelkAppShellTest, TheStoryBuiltAgainOpensTheSceneLastOpen) {
  const ProjectPackage package = createPackage();
  auto shell = shellFor(package.projectId(), true);
  ASSERT_NO_FATAL_FAILURE(openStoryOfTwoScenes(*shell, package));
  const auto story = [&] { return shell->findChild<StoryWorkspaceScreen*>(QStringLiteral("story-s1")); };
  ASSERT_TRUE(waitUntil([&] { return story() != nullptr && story()->selectedSceneId() == QStringLiteral("n1"); }));
  story()->selectScene(QStringLiteral("n2"), QStringLiteral("Scene 2"));

  // The project's overview and back: the workspace builds the story again.
  container->notifier(selectionProvider)->clear();
  testing::drainEvents();
  ASSERT_EQ(story(), nullptr);
  container->notifier(selectionProvider)->select(SelectionModel{QStringLiteral("s1"), AssetType::story,
                                                                package.projectId()});
  ASSERT_TRUE(waitUntil([&] { return story() != nullptr && story()->selectedSceneId().has_value(); }));
  EXPECT_EQ(story()->selectedSceneId(), QStringLiteral("n2"));

  // Another page and back: a new shell.
  shell.reset();
  testing::drainEvents();
  shell = shellFor(package.projectId(), true);
  ASSERT_TRUE(waitUntil([&] { return story() != nullptr && story()->selectedSceneId().has_value(); }));
  EXPECT_EQ(story()->selectedSceneId(), QStringLiteral("n2"));
  auto* editor = shell->findChild<QPlainTextEdit*>(QStringLiteral("scene-draft-editor"));
  EXPECT_TRUE(waitUntil([&] { return editor->toPlainText() == QStringLiteral("Draf adegan 2."); }));
  shell->window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(shell->window()));
  EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == editor; }));
}

TEST_F(ZelkAppShellTest, ALockedProjectOpensThroughTheLockScreen) {
  const QString id = createPackage().projectId();
  manager->locked.insert(id);
  auto shell = shellFor(id);
  ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<ProjectOpenLocked>(shell->state()); }));
  auto* heading = shell->findChild<QLabel*>("project-lock-heading");
  ASSERT_NE(heading, nullptr);
  EXPECT_TRUE(waitUntil([&] { return heading->text() == "Saga terkunci"; })) << heading->text().toStdString();

  auto* field = shell->findChild<QLineEdit*>("project-lock-passphrase");
  auto* submit = shell->findChild<QPushButton*>("project-lock-submit");
  QTest::keyClicks(field, "wrong");
  QTest::mouseClick(submit, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] {
    return labelText(*shell->currentPage(), "project-lock-message") == "Passphrase salah. Coba lagi.";
  }));
  EXPECT_EQ(field->text(), "wrong") << "a refused passphrase stays in its field";
  EXPECT_EQ(submit->text(), "Buka Proyek");

  field->setText(QStringLiteral("right"));
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<ProjectOpenIdle>(shell->state()); }));
  EXPECT_EQ(openProjectId(), id);
  EXPECT_EQ(labelText(*shell->currentPage(), "content-label"), "content");
}

// However a project is opened, the registry records it as opened now, and the
// dashboard's hero shows it first.
testing::FakeClock lastOpenedClock(DateTime::utcFromFields(2026, 3, 1, 9).toLocal());
// Holds the hero on its first frame.
testing::FakeTimerSource lastOpenedHeroTimers;

class LastOpenedTest : public ZelkAppShellTest {
 protected:
  LastOpenedTest() {
    // The clock the open stamps with; the shell's container reads it lazily.
    container = std::make_unique<ProviderContainer>(
        withShellOverrides({projectClockProvider.overrideWithValue(&lastOpenedClock),
                            heroCarouselTimerSourceProvider.overrideWithValue(&lastOpenedHeroTimers)}));
  }
  QString named(const QString& name) {
    return blockingWait(ProjectPackageService(root(), lastOpenedClock).create(QString(), name)).projectId();
  }
  std::optional<DateTime> lastOpenedAt(const QString& id) {
    for (const ProjectModel& entry : blockingWait(container->read(projectRegistryServiceProvider)->load())) {
      if (entry.id() == id) return entry.lastOpenedAt();
    }
    return std::nullopt;
  }
};

TEST_F(LastOpenedTest, EveryWayOfOpeningRecordsTheOpenAndTheHeroShowsThatProjectFirst) {
  // Later than the registry's own clock, which stamps the admission of a new
  // package.
  lastOpenedClock.set(DateTime::fromSecondsSinceEpoch(
      SystemClock::instance().now().millisecondsSinceEpoch() / 1000 + 24 * 3600, true).toLocal());
  const QString designworks = named(QStringLiteral("Designworks"));
  const QString saga = named(QStringLiteral("Saga of Ash"));
  // Both admitted by the first load; the later admission comes first.
  blockingWait(container->read(projectRegistryServiceProvider)->load());
  CinematicProjectHero hero(*container, {[](const QString&) {}, [](const QString&) {}});
  hero.resize(900, 420);
  hero.show();
  const auto heroTitle = [&] {
    auto* title = hero.findChild<QLabel*>(QStringLiteral("dashboard-hero-title"));
    return title != nullptr && hero.index() == 0 ? title->text() : QString();
  };
  std::unique_ptr<ZelkAppShell> shell;
  const struct {
    const char* way;
    QString project;
    QString name;
    std::function<void(const QString&)> open;
  } ways[] = {
      {"the studio page (the project list, the recent shelf and Continue writing lead there)", designworks,
       QStringLiteral("Designworks"),
       [&](const QString& id) {
         shell = shellFor(id);
         ASSERT_TRUE(waitUntil([&] { return openProjectId() == id; }));
       }},
      {"the session controller (a hand-over, a restore's reopen)", saga, QStringLiteral("Saga of Ash"),
       [&](const QString& id) { blockingWait(container->notifier(projectSessionProvider)->openProject(id)); }},
      {"unlocking a locked project", designworks, QStringLiteral("Designworks"),
       [&](const QString& id) {
         manager->locked.insert(id);
         EXPECT_TRUE(blockingWait(container->notifier(projectSessionProvider)->unlockAndOpen(id, QStringLiteral("right"))));
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    lastOpenedClock.advanceMilliseconds(3600 * 1000);
    way.open(way.project);
    EXPECT_EQ(lastOpenedAt(way.project), lastOpenedClock.nowUtc());
    EXPECT_TRUE(waitUntil([&] { return heroTitle() == way.name; })) << heroTitle().toStdString();
  }
  shell.reset();
}

}  // namespace
}  // namespace zelk
