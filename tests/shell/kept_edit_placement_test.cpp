// Edits kept at a forced exit that are not drafts (a poster's text),
// taken back at the next open: stored at once while the poster still stores
// what the edit started from, otherwise named and waiting for the user to
// store or drop them. A waiting edit is in the way of no backup and no
// close, and its record stays on disk until it is stored or dropped. A
// record too large to read is left unread and named in the log.
#include "app/bootstrap/app_kept_edit_kinds.h"
#include "core/errors.h"
#include "core/platform/file_system.h"
#include "database/project/daos/asset_dao.h"
#include "database/project/project_database.h"
#include "features/poster/application/asset_poster_store.h"
#include "features/poster/application/poster_providers.h"
#include "features/project_resilience/application/project_resilience_controller.h"
#include "features/workspace/presentation/kept_edits_notice.h"
#include "project_store/persistence/kept_edits.h"
#include "project_store/persistence/kept_edits_waiting.h"
#include "project_store/persistence/project_store_providers.h"
#include "shell/shell_fixture.h"
#include "support/fake_clock.h"
#include "support/sqlite_shell.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::waitUntil;

QString keptPlacementFolder() {
  static const QTemporaryDir folder;
  return folder.path() + QStringLiteral("/kept-edits");
}

const QString kSynopsis = QStringLiteral("poster/hero/synopsis");

QCoro::Task<void> refusedByTheDisk() {
  throw StateError(QStringLiteral("database or disk is full"));
  co_return;
}

QStringList loggedWarnings;
void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtWarningMsg) loggedWarnings << message;
}

class KeptEditPlacementTest : public testing::ShellTest {
 protected:
  KeptEditPlacementTest()
      : testing::ShellTest(
            {keptEditsFolderProvider.overrideWithValue(keptPlacementFolder()), appKeptEditKindsOverride()}) {
    fs::removeRecursiveQuietly(keptPlacementFolder());
  }

  // Poster "hero" of an asset "Iron Coat", its synopsis stored as "Yang lama".
  void openWithPoster() {
    package = createPackage();
    open();
    session->database().assetDao().createStandaloneAsset(QStringLiteral("hero"), package->projectId(),
                                                         QStringLiteral("armor"), QStringLiteral("Iron Coat"),
                                                         clock.now());
    blockingWait(posters()->setField(QStringLiteral("hero"), QStringLiteral("synopsis"), QStringLiteral("Yang lama")));
  }
  void open() { session = blockingWait(container->notifier(projectSessionProvider)->openProject(package->projectId())); }
  void close() {
    blockingWait(container->notifier(projectSessionProvider)->closeProject());
    session.reset();
  }
  std::shared_ptr<AssetPosterStore> posters() { return container->read(assetPosterStoreProvider); }
  QString synopsis() {
    return blockingWait(posters()->read(QStringLiteral("hero"))).field(QStringLiteral("synopsis")).value_or("<none>");
  }

  // The poster's refused edit is held by the session when the app must end
  // at once: the record takes it, and the process ends without its close.
  void keepAtForcedExit(const QString& text, std::optional<QString> base) {
    ASSERT_TRUE(session->holdUnkeptEdit({kSynopsis, text, [] { return refusedByTheDisk(); }, base}));
    KeptEdits::keep(*session, keptPlacementFolder(), DateTime::fromSecondsSinceEpoch(100, true));
    session->keepUnsavedEditsOnClose();
    close();
  }
  bool recordKept() { return fs::exists(KeptEdits::recordFileOf(keptPlacementFolder(), package->projectId())); }
  std::vector<WaitingKeptEdit> waiting() { return container->read(keptEditsWaitingProvider); }

  testing::FakeClock clock;
  std::optional<ProjectPackage> package;
  std::shared_ptr<ProjectSession> session;
};

TEST_F(KeptEditPlacementTest, APosterEditIsStoredAtOnceOnlyWhileThePosterStillHoldsWhatItStartedFrom) {
  struct Case {
    const char* name;
    std::optional<QString> base;
    // Stored meanwhile, by another editor of the same poster.
    std::optional<QString> changedTo;
    bool storedAtOnce;
  };
  const Case cases[] = {
      {"unchanged since the edit began", QStringLiteral("Yang lama"), std::nullopt, true},
      {"changed since the edit began", QStringLiteral("Yang lama"), QStringLiteral("Yang lain"), false},
      {"a record that does not say", std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openWithPoster();
    if (c.changedTo) blockingWait(posters()->setField(QStringLiteral("hero"), QStringLiteral("synopsis"), *c.changedTo));
    const QString before = synopsis();
    keepAtForcedExit(QStringLiteral("Yang baru"), c.base);
    ASSERT_TRUE(recordKept());

    open();
    if (c.storedAtOnce) {
      EXPECT_EQ(synopsis(), QStringLiteral("Yang baru"));
      EXPECT_TRUE(waiting().empty());
      EXPECT_FALSE(recordKept()) << "stored: its record goes";
    } else {
      EXPECT_EQ(synopsis(), before) << "nothing replaced behind the user's back";
      ASSERT_EQ(waiting().size(), 1u);
      EXPECT_EQ(waiting()[0].target, kSynopsis);
      EXPECT_EQ(waiting()[0].label, QStringLiteral("the poster of \u201CIron Coat\u201D, synopsis"));
      EXPECT_FALSE(waiting()[0].gone);
      EXPECT_TRUE(recordKept()) << "on disk until it is stored";
    }
    // No editor is open, and nothing is in the way of a backup or a close.
    EXPECT_FALSE(session->hasUnsavedEdits());
    EXPECT_NO_THROW(blockingWait(ProjectResilienceController(session).createBackup()));
    close();
    EXPECT_FALSE(openProjectId().has_value());
    EXPECT_EQ(recordKept(), !c.storedAtOnce);
    if (c.storedAtOnce) continue;

    // Offered again at the next open; the user stores it.
    open();
    ASSERT_EQ(waiting().size(), 1u);
    blockingWait(container->notifier(keptEditsWaitingProvider)->store(kSynopsis));
    EXPECT_EQ(synopsis(), QStringLiteral("Yang baru"));
    EXPECT_TRUE(waiting().empty());
    EXPECT_FALSE(recordKept());
    close();
  }
}

// The poster went between the forced exit and the next open: the edit says
// so and offers its text for copying; the close goes on, and only dropping
// it removes the record.
TEST_F(KeptEditPlacementTest, AnEditWhosePosterWasDeletedIsOfferedForCopyingAndBlocksNoClose) {
  openWithPoster();
  const QString posterFolder = posters()->posterDirectory(QStringLiteral("hero"));
  keepAtForcedExit(QStringLiteral("Teks yang tersisa"), QStringLiteral("Yang lama"));
  testing::sqliteShell(package->databaseFile(), "DELETE FROM assets WHERE id = 'hero';");
  fs::removeRecursive(posterFolder);

  open();
  ASSERT_EQ(waiting().size(), 1u);
  EXPECT_TRUE(waiting()[0].gone);
  QWidget window;
  auto* notice = new KeptEditsNotice(*container, &window);
  window.show();
  testing::drainEvents();
  ASSERT_TRUE(notice->isVisible());
  QWidget* line = notice->findChild<QWidget*>(QStringLiteral("kept-edit-") + kSynopsis);
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->findChild<QLabel*>(QStringLiteral("kept-edit-message"))->text().contains("no longer exists"));
  EXPECT_EQ(line->findChild<QPlainTextEdit*>(QStringLiteral("kept-edit-text"))->toPlainText(),
            QStringLiteral("Teks yang tersisa"));
  EXPECT_EQ(line->findChild<QPushButton*>(QStringLiteral("kept-edit-store")), nullptr);
  line->findChild<QPushButton*>(QStringLiteral("kept-edit-copy"))->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Teks yang tersisa"));

  close();
  EXPECT_FALSE(openProjectId().has_value()) << "the close went on";
  EXPECT_TRUE(recordKept());
  open();
  ASSERT_EQ(waiting().size(), 1u);
  testing::drainEvents();
  notice->findChild<QPushButton*>(QStringLiteral("kept-edit-drop"))->click();
  ASSERT_TRUE(waitUntil([&] { return waiting().empty(); }));
  EXPECT_FALSE(recordKept());
  EXPECT_TRUE(waitUntil([&] { return !notice->isVisible(); })) << "nothing left to show";
  close();
}

// A record above the bound is not read, at the start or at the open: it
// stays where it is, and the log says why.
TEST_F(KeptEditPlacementTest, AnOversizedRecordIsLeftUnreadAndNamedInTheLog) {
  package = createPackage();
  const QString record = KeptEdits::recordFileOf(keptPlacementFolder(), package->projectId());
  fs::createDirectories(keptPlacementFolder());
  {
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(KeptEdits::kMaxRecordBytes + 1));
  }
  loggedWarnings.clear();
  const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
  const std::vector<KeptEditsRecord> listed = blockingWait(KeptEdits::list(keptPlacementFolder()));
  open();
  qInstallMessageHandler(previous);
  EXPECT_TRUE(listed.empty());
  EXPECT_TRUE(waiting().empty());
  EXPECT_TRUE(fs::exists(record));
  const QStringList told = loggedWarnings.filter(QStringLiteral("A kept-edits record was left unread:"));
  EXPECT_EQ(told.size(), 2) << "at the start and at the open: " << loggedWarnings.join(" | ").toStdString();
  close();
}

}  // namespace
}  // namespace zelk
