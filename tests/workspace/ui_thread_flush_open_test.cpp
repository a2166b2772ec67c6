// A session on a slow disk, where every flush waits half a second (longer
// under the sanitizers, see ui_hold_meter.h): opening
// a project from its page, working in it, going to a project locked with a
// passphrase and unlocking it, going back and closing never waits for one
// on the window's thread.
#include "app/shell/unsaved_edits_question.h"
#include "app/shell/zelk_app_shell.h"
#include "core/crypto/crypto.h"
#include "core/security/crypto/hmac_integrity.h"
#include "core/security/crypto/pbkdf2_key_deriver.h"
#include "support/sqlite_shell.h"
#include "support/sync_probe.h"
#include "support/ui_hold_meter.h"
#include "workspace/explorer_fixture.h"
#include "workspace/story_tree_steps.h"

#include <QLineEdit>
#include <QTest>

#include <iostream>

namespace zelk::testing {
namespace {

// Takes the real app shell through two projects, one plain and one locked, while a slow-disk probe
// and a hold meter watch the window's thread. The fixture writes the lock straight into the closed
// project's database and offers one test for "this project is open and on screen", which each leg
// of the journey waits for. The story row and the lock must be in the files before the shell opens
// them. The probe and the meter are judged once, after the last close.
class UiThreadFlushOpenTest : public ExplorerTest {
 protected:
  // The lock a passphrase set in the app leaves on the closed project.
  static void lockWithPassphrase(const ProjectPackage& package, const QString& passphrase) {
    // The verifier holds for this count and salt only, so the row must carry the same two values
    // that derived the key.
    constexpr int kIterations = 1000;
    const QByteArray salt = QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10");
    const SecretKey key = blockingWait(Pbkdf2KeyDeriver().derive(kIterations, passphrase, salt));
    // The row gets no passphrase, only an HMAC of the project id under the derived key: deriving
    // again from the right passphrase gives the same bytes.
    const QByteArray verifier = blockingWait(HmacIntegrity().sign(key, package.projectId().toUtf8()));
    // The insert names no columns, so the seven values must keep the table's number and order of
    // columns.
    write(package, QStringLiteral("INSERT INTO security_settings VALUES ('%1', 0, %2, '%3', '%4', 1, 0);")
                       .arg(package.projectId())
                       .arg(kIterations)
                       .arg(base64Encode(salt), base64Encode(verifier)));
  }

  bool openAndShown(ZelkAppShell* shell, const ProjectPackage& package) {
    return waitUntil(
        [&] {
          // The session's id can match while the shell is still busy opening, so the shell must
          // also be idle and the explorer's content present.
          return openProjectId() == package.projectId() && std::holds_alternative<ProjectOpenIdle>(shell->state()) &&
                 find(QStringLiteral("explorer-content")) != nullptr;
        },
        120000);
  }
};

TEST_F(UiThreadFlushOpenTest, OpeningUnlockingAndClosingProjectsOnASlowDiskMakesNoFlushOnTheWindowsThread) {
  const ProjectPackage saga = createPackage();
  addAsset(saga, QStringLiteral("novel-1"), QStringLiteral("story"), QStringLiteral("Lintang Senja"));
  write(saga, QStringLiteral("INSERT INTO stories (asset_id, project_id, title) VALUES ('novel-1', '%1', "
                             "'Lintang Senja');")
                  .arg(saga.projectId()));
  const ProjectPackage locked = createPackage();
  lockWithPassphrase(locked, QStringLiteral("kunci senja"));
  // The app's own manager: the unlock too is the real one.
  restart({projectSessionManagerProvider.overrideWithValue(std::make_shared<ProjectSessionManager>(setup()))});
  auto* shell = new ZelkAppShell(*container, *router, {}, [] {}, std::nullopt, &history);
  host(shell, 1280, 800);

  // Started only after the packages are written and the shell is hosted, so the flushes of that
  // preparation are not counted.
  SyncProbe::SlowDisk slowDisk(kSlowFlushDelay);
  UiHoldMeter meter;
  shell->setProjectId(saga.projectId());
  ASSERT_TRUE(openAndShown(shell, saga));
  QWidget* row = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (row = find(QStringLiteral("explorer-row-novel-1"))) != nullptr; }));
  QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
  StoryWorkspaceScreen* screen = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    screen = window->findChild<StoryWorkspaceScreen*>(QStringLiteral("story-novel-1"));
    return screen != nullptr && screen->isVisible();
  }));
  createThroughStoryDialog(screen, QStringLiteral("+ Add Chapter"));
  // Reading the file makes the window's thread wait for the test's own sake, so it runs aside from
  // the meter.
  const auto chapters = [&] {
    return meter.aside([&] {
      return sqliteShell(saga.databaseFile(), QStringLiteral("SELECT count(*) FROM story_chapters;")).trimmed();
    });
  };

  // Nothing closes saga first: the switch itself has to, with a chapter just written.
  shell->setProjectId(locked.projectId());
  QLineEdit* passphrase = nullptr;
  ASSERT_TRUE(waitUntil(
      [&] {
        passphrase = shell->findChild<QLineEdit*>(QStringLiteral("project-lock-passphrase"));
        return passphrase != nullptr && passphrase->isVisible();
      },
      120000));
  EXPECT_EQ(chapters(), QStringLiteral("1")) << "the close left the chapter in the file";
  QTest::keyClicks(passphrase, QStringLiteral("kunci senja"));
  // The typed words must equal those given to lockWithPassphrase(), or the project stays locked
  // and the next wait runs out.
  QTest::keyClick(passphrase, Qt::Key_Return);
  ASSERT_TRUE(openAndShown(shell, locked));

  // The explorer of the locked project is still up at this moment; openAndShown() compares the
  // project id, so it is not taken for saga's.
  shell->setProjectId(saga.projectId());
  ASSERT_TRUE(openAndShown(shell, saga));
  const ProjectCloseOutcome closed = blockingWait(
      closeProjectAsking(container.get(), QPointer<QWidget>(shell), ProjectLeaving::quitting));
  EXPECT_EQ(closed.kind, ProjectCloseOutcome::Kind::closed);
  EXPECT_EQ(openProjectId(), std::nullopt);
  EXPECT_EQ(chapters(), QStringLiteral("1"));

  EXPECT_EQ(slowDisk.flushedByItsThread(), QStringList());
  // A separate check from the one above: the thread can also be held by waiting for a flush that
  // another thread makes, which leaves the list empty.
  EXPECT_LT(meter.longestMs(), kLongestUiHoldBesideSlowFlushesMs);
  std::cout << "longest hold of the window's thread: " << meter.longestMs() << " ms\n";
}

}  // namespace
}  // namespace zelk::testing
