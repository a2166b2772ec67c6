// Closing the main window closes the open project first; a failed close keeps
// the window open and is reported, and once the close has failed again the
// user may quit anyway. An editor whose final save fails asks at once.
#include "app/shell/project_exit_guard.h"
#include "core/async/launch.h"
#include "core/diagnostics/error_hooks.h"
#include "core/platform/file_system.h"
#include "features/poster/application/poster_providers.h"
#include "project_store/persistence/unsaved_edits_error.h"
#include "shell/shell_fixture.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::waitUntil;

class ProjectExitGuardTest : public testing::ShellTest {
 protected:
  ProjectExitGuardTest() {
    guard = new ProjectExitGuard(*container, new QWidget, &window);
    window.resize(800, 600);
    window.show();
    m_previousHook = setToolkitErrorHook([this](std::exception_ptr error, const QString&) {
      reported << errorText(error);
    });
  }
  ~ProjectExitGuardTest() override { setToolkitErrorHook(m_previousHook); }

  std::shared_ptr<ProjectSession> openProject(const QString& id) {
    return blockingWait(container->notifier(projectSessionProvider)->openProject(id));
  }
  QDialog* question(const char* name = "exit-guard-dialog") { return window.findChild<QDialog*>(name); }
  // Answers the question shown after a repeated failure.
  void answer(const char* button, const char* dialog = "exit-guard-dialog") {
    ASSERT_TRUE(waitUntil([&] { return question(dialog) != nullptr && question(dialog)->isVisible(); }));
    QTest::mouseClick(question(dialog)->findChild<QPushButton*>(button), Qt::LeftButton);
  }

  // Closes the window and answers the unsaved-edit question with "Stay":
  // the window and the project stay open.
  void closeAndStay(const QString& projectId) {
    window.close();
    answer("exit-guard-stay", "exit-guard-unsaved-dialog");
    ASSERT_TRUE(waitUntil([&] { return question("exit-guard-unsaved-dialog") == nullptr; }));
    testing::drainEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(openProjectId(), projectId);
  }

  QWidget window;
  ProjectExitGuard* guard;
  QStringList reported;

 private:
  ErrorHook m_previousHook;
};

TEST_F(ProjectExitGuardTest, ClosesTheProjectOnceBeforeTheWindowCloses) {
  const auto package = createPackage();
  openProject(package.projectId());

  // Two requests while the close runs share it.
  auto first = guard->requestExit();
  auto second = guard->requestExit();
  EXPECT_TRUE(blockingWait(std::move(first)));
  EXPECT_TRUE(blockingWait(std::move(second)));
  EXPECT_EQ(cacheClears, 1);
  EXPECT_EQ(openProjectId(), std::nullopt);
  expectNoLocks(package);

  openProject(package.projectId());
  EXPECT_FALSE(window.close()) << "the window waits for the project";
  ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }));
  EXPECT_EQ(openProjectId(), std::nullopt);
  EXPECT_EQ(cacheClears, 2);
  EXPECT_TRUE(reported.isEmpty());
}

TEST_F(ProjectExitGuardTest, AFailedCloseKeepsTheWindowAndARepeatedOneAsks) {
  const auto package = createPackage();
  openProject(package.projectId());
  cacheClearFailures = 3;

  window.close();
  ASSERT_TRUE(waitUntil([&] { return guard->failedCloses() == 1; }));
  testing::drainEvents();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(question(), nullptr) << "the first failure only cancels the exit";
  EXPECT_EQ(reported, QStringList({"StateError: cache clear failed"}));
  EXPECT_EQ(openProjectId(), package.projectId());

  window.close();
  answer("exit-guard-stay");
  ASSERT_TRUE(waitUntil([&] { return question() == nullptr; }));
  testing::drainEvents();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(guard->failedCloses(), 2);

  window.close();
  answer("exit-guard-quit");
  ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }));
  EXPECT_EQ(reported.size(), 3);
}

QCoro::Task<void> finalSave(int* runs, int* failures, bool* databaseOpen, std::shared_ptr<ProjectSession> session) {
  ++*runs;
  *databaseOpen = session->database().isOpen();
  if (*failures > 0) {
    --*failures;
    throw StateError(QStringLiteral("database or disk is full"));
  }
  co_return;
}

TEST_F(ProjectExitGuardTest, AFailedFinalSaveAsksAtOnceAndEachAnswerDoesWhatItSays) {
  const auto package = createPackage();
  const std::shared_ptr<ProjectSession> session = openProject(package.projectId());
  int runs = 0;
  int failures = 3;
  bool databaseOpen = false;
  const std::weak_ptr<ProjectSession> weak = session;
  StreamSubscription flush = session->registerFlush([&runs, &failures, &databaseOpen, weak] {
    return finalSave(&runs, &failures, &databaseOpen, weak.lock());
  });

  // Stay: nothing is closed and the window stays.
  closeAndStay(package.projectId());
  EXPECT_TRUE(session->database().isOpen());
  EXPECT_EQ(cacheClears, 0) << "no close step ran";
  EXPECT_EQ(question(), nullptr) << "not the question of a failed close";

  // Save again: it fails once more and asks again; then it works and the
  // window closes after the project.
  window.close();
  answer("exit-guard-save-again", "exit-guard-unsaved-dialog");
  ASSERT_TRUE(waitUntil([&] { return runs == 3; }));
  answer("exit-guard-save-again", "exit-guard-unsaved-dialog");
  ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }));
  EXPECT_EQ(runs, 4);
  EXPECT_TRUE(databaseOpen) << "the final save ran before the database closed";
  EXPECT_EQ(openProjectId(), std::nullopt);
  EXPECT_TRUE(reported.isEmpty());
}

TEST_F(ProjectExitGuardTest, QuittingWithAnEditKeptForRecoveryClosesTheProject) {
  const auto package = createPackage();
  const std::shared_ptr<ProjectSession> session = openProject(package.projectId());
  int runs = 0;
  int failures = 5;
  bool databaseOpen = false;
  const std::weak_ptr<ProjectSession> weak = session;
  StreamSubscription flush = session->registerFlush([&runs, &failures, &databaseOpen, weak] {
    return finalSave(&runs, &failures, &databaseOpen, weak.lock());
  });
  window.close();
  answer("exit-guard-keep", "exit-guard-unsaved-dialog");
  ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }));
  EXPECT_EQ(runs, 2) << "the final save is tried once more";
  EXPECT_EQ(openProjectId(), std::nullopt);
  expectNoLocks(package);
}

QCoro::Task<void> unkeptFinalSave(int* runs) {
  ++*runs;
  throw UnkeptEditsError(QStringLiteral("database or disk is full"));
  co_return;
}

// When the journal could not take the edit either, the question does not
// promise recovery: it says quitting loses the edit, and quitting does.
TEST_F(ProjectExitGuardTest, AnEditNotKeptForRecoveryIsAskedAboutAsLostOnQuit) {
  const auto package = createPackage();
  const std::shared_ptr<ProjectSession> session = openProject(package.projectId());
  int runs = 0;
  StreamSubscription flush = session->registerFlush([&runs] { return unkeptFinalSave(&runs); });
  window.close();
  ASSERT_TRUE(waitUntil([&] {
    return question("exit-guard-unsaved-dialog") != nullptr && question("exit-guard-unsaved-dialog")->isVisible();
  }));
  QStringList texts;
  for (QLabel* label : question("exit-guard-unsaved-dialog")->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains("The last changes could not be written to the project (database or disk is full), nor "
                             "kept for recovery. If you quit now, they are lost."))
      << texts.join(" | ").toStdString();
  EXPECT_EQ(question("exit-guard-unsaved-dialog")->findChild<QPushButton*>("exit-guard-keep")->text(),
            "Quit and lose them");
  answer("exit-guard-keep", "exit-guard-unsaved-dialog");
  ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }));
  EXPECT_EQ(openProjectId(), std::nullopt);
}

// A poster field typed into and left open: closing the window writes it
// before the project closes.
TEST_F(ProjectExitGuardTest, APosterTextBeingEditedIsWrittenBeforeTheProjectCloses) {
  const auto package = createPackage();
  openProject(package.projectId());
  PosterText* synopsis = posterSynopsis(&window);
  synopsis->setGeometry(10, 10, 300, 80);
  synopsis->show();
  synopsis->startEditing();
  QTest::keyClicks(synopsis->editor(), QStringLiteral("Angin dari utara"));
  window.close();
  ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }));
  EXPECT_EQ(openProjectId(), std::nullopt);
  const QString file = package.assetsDirectory() + QStringLiteral("/asset_posters/story-1/poster.json");
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << file.toStdString();
  EXPECT_TRUE(written.readAll().contains("\"synopsis\": \"Angin dari utara\"")) << "the typed text is in the file";
}

// A poster text whose save the disk refused holds the only copy of the
// edit: quitting asks, and saving again once the disk takes it quits.
TEST_F(ProjectExitGuardTest, APosterTextWhoseSaveFailedIsAskedAboutOnQuit) {
  const auto package = createPackage();
  openProject(package.projectId());
  const QString folder = package.assetsDirectory() + QStringLiteral("/asset_posters/story-1");
  testing::writeTextFile(folder, "not a folder");
  PosterText* synopsis = posterSynopsis(&window);
  synopsis->setGeometry(10, 10, 300, 80);
  synopsis->show();
  synopsis->startEditing();
  QTest::keyClicks(synopsis->editor(), QStringLiteral("Angin dari utara"));
  QTest::keyClick(synopsis->editor(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return synopsis->isUnsaved(); }));

  closeAndStay(package.projectId());

  // Asked again; the disk takes the text by the time the user saves again.
  window.close();
  ASSERT_TRUE(waitUntil([&] {
    return question("exit-guard-unsaved-dialog") != nullptr && question("exit-guard-unsaved-dialog")->isVisible();
  }));
  fs::removeFile(folder);
  answer("exit-guard-save-again", "exit-guard-unsaved-dialog");
  ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }));
  EXPECT_EQ(openProjectId(), std::nullopt);
  EXPECT_TRUE(testing::readTextFile(folder + QStringLiteral("/poster.json")).contains("Angin dari utara"));
}

// A poster text the disk refused, whose poster then went (the user left the
// screen): the project still holds the edit, the poster built again shows
// it, quitting asks, and saving again once the disk takes it stores it.
TEST_F(ProjectExitGuardTest, APosterTextRefusedAndLeftIsHeldShownAgainAndAskedAboutOnQuit) {
  const auto package = createPackage();
  const std::shared_ptr<ProjectSession> session = openProject(package.projectId());
  const QString folder = package.assetsDirectory() + QStringLiteral("/asset_posters/story-1");
  testing::writeTextFile(folder, "not a folder");
  PosterText* synopsis = posterSynopsis(&window);
  synopsis->setGeometry(10, 10, 300, 80);
  synopsis->show();
  synopsis->startEditing();
  QTest::keyClicks(synopsis->editor(), QStringLiteral("Angin dari utara"));
  QTest::keyClick(synopsis->editor(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return synopsis->isUnsaved(); }));

  delete synopsis;
  testing::drainEvents();
  EXPECT_TRUE(session->hasUnsavedEdits()) << "the edit outlives its poster";
  const auto shown = [&] {
    const AsyncValue<PosterDocument> document = container->read(posterDocumentProvider(QStringLiteral("story-1")));
    return document.hasValue() ? document.valueOrNull()->field(QStringLiteral("synopsis")).value_or("-")
                               : QStringLiteral("<loading>");
  };
  ASSERT_TRUE(waitUntil([&] { return shown() != "<loading>"; }));
  EXPECT_EQ(shown(), QStringLiteral("Angin dari utara")) << "the poster built again shows the held text";

  window.close();
  ASSERT_TRUE(waitUntil([&] {
    return question("exit-guard-unsaved-dialog") != nullptr && question("exit-guard-unsaved-dialog")->isVisible();
  }));
  fs::removeFile(folder);
  answer("exit-guard-save-again", "exit-guard-unsaved-dialog");
  ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }));
  EXPECT_EQ(openProjectId(), std::nullopt);
  EXPECT_TRUE(testing::readTextFile(folder + QStringLiteral("/poster.json")).contains("Angin dari utara"));
}

}  // namespace
}  // namespace zelk
