// Restoring a recorded backup: the preview that decides before anything is
// closed, and the whole flow through the resilience centre, which closes the
// project, restores it and opens it again.
#include "core/async/launch.h"
#include "core/diagnostics/error_hooks.h"
#include "core/errors.h"
#include "core/platform/file_system.h"
#include "database/project/project_database.h"
#include "database/project/tables/project_metadata.h"
#include "database/sql/own_readers.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_theme_context.h"
#include "features/project_resilience/application/project_backup_restore_flow.h"
#include "features/project_resilience/application/project_backup_restore_preview.h"
#include "features/project_resilience/application/project_resilience_controller.h"
#include "features/project_resilience/data/project_resilience_repository.h"
#include "project_store/persistence/project_session_lock.h"
#include "project_store/persistence/project_session_manager.h"
#include "resilience/centre_screen_fixture.h"
#include "support/thrown.h"

#include <QFile>
#include <QLabel>
#include <QTimer>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <sqlite3.h>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::sqliteShell;

// The colour the centre's line is drawn in.
QColor messageColour(QWidget& screen) {
  // Events are drained first so that a redraw still queued reaches the label before it is looked
  // up. Without a label the result is an invalid QColor, which equals no real colour, so a
  // comparison for equality fails instead of crashing.
  testing::drainEvents();
  auto* message = screen.findChild<QLabel*>(QStringLiteral("resilience-message"));
  if (message == nullptr) return {};
  // Qt applies styles lazily; without this the palette could still be the one from before the
  // style was applied.
  message->ensurePolished();
  return message->palette().color(message->foregroundRole());
}
using testing::waitUntil;
using testing::writeTextFile;

// A finished task for callbacks that have nothing to do; the co_return is what makes the function
// a coroutine.
QCoro::Task<void> nothing() { co_return; }

// What another instance finds when it opens the project: "busy" while a
// session or a restore holds it.
QCoro::Task<void> openElsewhere(ProjectPackage package, std::optional<QString>* outcome) {
  // Every path writes the outcome, so a test polling has_value() ends whatever the open does, and
  // an unexpected error shows up as text in the comparison.
  try {
    const std::shared_ptr<ProjectSession> other = co_await ProjectSessionManager().open(package);
    *outcome = QStringLiteral("opened");
    // The session is closed again so that this open leaves no hold on the project. A close that
    // throws replaces "opened" with its own failure.
    co_await other->close();
  } catch (const ProjectSessionBusyException&) {
    *outcome = QStringLiteral("busy");
  } catch (...) {
    *outcome = QStringLiteral("failed: ") + errorText(std::current_exception());
  }
}

// Closes the project as the centre does; the other instance tries its open
// on the next turn of the event loop, while the restore is under way.
QCoro::Task<void> closeAndLetAnotherInstanceTry(std::shared_ptr<ProjectSessionController> sessions,
                                                ProjectPackage package, std::optional<QString>* outcome) {
  // The close is awaited before the other open is queued, so the session's own hold is already
  // gone; a "busy" found afterwards comes from the restore.
  co_await sessions->closeProject();
  // The package is captured by value because the timer fires after this coroutine has ended. The
  // outcome is a plain pointer, so its owner must stay alive until the launched open has written
  // it.
  QTimer::singleShot(0, [package, outcome] { async::launch(openElsewhere(package, outcome)); });
}

// The controller and the id are taken by value: they are copied into the coroutine's frame and
// outlive the suspension, which a reference to a temporary would not.
QCoro::Task<void> reopenProject(std::shared_ptr<ProjectSessionController> sessions, QString projectId) {
  co_await sessions->openProject(projectId);
}

// The tests tell database states apart by one row, the "note": each writes one text before the
// backup and another after it, and the text read at the end shows which state was opened.
class RestoreTest : public testing::CentreScreenTest {
 protected:
  // An upsert, since the tests write the note twice: the second call replaces the first text
  // instead of failing on the duplicate key.
  void setNote(ProjectSession& session, const QString& value) {
    session.database().insertOnConflictUpdate(db::ProjectMetadataCompanion::insert(QStringLiteral("note"), value));
  }
  // A missing row reads as an empty string, which matches none of the texts the tests write.
  // Trimming removes the whitespace around the query's output.
  QString noteOf(const ProjectSession& session) {
    return shell(session, "SELECT value FROM project_metadata WHERE key = 'note';").trimmed();
  }
  // Needs at least one recorded backup. The tests that call it have made exactly one, so the order
  // of the list does not matter to them.
  db::ProjectBackup newestBackup(ProjectSession& session) {
    return resilienceRepositoryOf(session.database()).backupsFor(session.package().projectId()).at(0);
  }
};

// The application's schema is 62 here, so the number has to move with the next migration, together
// with the 61 and 63 on either side of it.
TEST_F(RestoreTest, ThePreviewComparesTheBackupsSchemaWithThisApplications) {
  const std::shared_ptr<ProjectSession> session = openNew();
  const QString folder = blockingWait(ProjectResilienceController(session).createBackup()).folder;
  const QString id = QFileInfo(folder).fileName();
  const QString copy = folder + "/project.db";

  // One version below is migrated after restoring, the same version is taken as it is, and one
  // above is blocked.
  const std::pair<int, RestoreCompatibility> cases[] = {{61, RestoreCompatibility::migrationForward},
                                                        {62, RestoreCompatibility::current},
                                                        {63, RestoreCompatibility::blocked}};
  for (const auto& [version, compatibility] : cases) {
    SCOPED_TRACE(version);
    // Only the backup's copy is edited, after its checksum was recorded. The preview still
    // answers, so it judges the schema version alone; a changed copy is refused later, by the
    // restore.
    sqliteShell(copy, QStringLiteral("PRAGMA user_version = %1;").arg(version));
    EXPECT_EQ(ProjectBackupRestorePreview::compute(folder, session->package()),
              (RestorePreviewReport{id, 62, version, compatibility}));
  }

  // Computes the preview again at each call and returns the error's message, so the same lambda
  // serves both damaged states below.
  const auto failure = [&] {
    return testing::failureOf<StateError>([&] { ProjectBackupRestorePreview::compute(folder, session->package()); });
  };
  // The text is 71 bytes long and so reaches past offset 60, where SQLite keeps user_version. A
  // reader that took those bytes without checking that the file is a database would report a
  // number here.
  writeTextFile(copy, "not a database, but long enough to be read as a header by nobody at all");
  EXPECT_EQ(failure(), "Backup database has no readable schema version");
  // An absent copy has its own message, distinct from a copy that is present but unreadable.
  QFile::remove(copy);
  EXPECT_EQ(failure(), "Backup is incomplete: manifest or database missing");
}

TEST_F(RestoreTest, ABackupOfANewerSchemaIsRefusedWhileTheProjectStaysOpen) {
  const std::shared_ptr<ProjectSession> session = openNew();
  const QString folder = blockingWait(ProjectResilienceController(session).createBackup()).folder;
  sqliteShell(folder + "/project.db", "PRAGMA user_version = 63;");
  // The close callback only counts and closes nothing, so the count shows whether the flow got as
  // far as asking for a close.
  int closes = 0;
  const auto refused = testing::thrownBy<StateError>([&] {
    blockingWait(ProjectBackupRestoreFlow::restoreBackupAndReopen(
        newestBackup(*session),
        [&closes] {
          ++closes;
          return nothing();
        },
        [] { return nothing(); }, session));
  });
  // Fatal, because the next line dereferences the optional.
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->message(), QStringLiteral("Backup %1 cannot be restored: schema 63 is newer than application "
                                               "schema 62.")
                                    .arg(QFileInfo(folder).fileName()));
  // Zero closes proves the order: the schema was judged before the flow touched the open session.
  EXPECT_EQ(closes, 0);
  EXPECT_EQ(current(), session);
}

TEST_F(RestoreTest, TheCentreRestoresTheNewestBackupAndOpensTheProjectAgain) {
  const std::shared_ptr<ProjectSession> session = openNew();
  const QString projectId = session->package().projectId();
  setNote(*session, "as backed up");
  auto screen = show(ProjectResilienceView::backups);
  ASSERT_TRUE(settle(*screen));
  button(*screen, "resilience-action-create-backup")->click();
  ASSERT_TRUE(idle(*screen));
  // Two changes after the backup, one inside the database and one new file, because the restore
  // has to undo both kinds.
  setNote(*session, "changed since");
  writeTextFile(session->package().root() + "/assets/images/new-since.png", "new");

  // Cancelling changes nothing.
  button(*screen, "resilience-action-restore-latest-backup")->click();
  auto* text = screen->findChild<QLabel*>("restore-backup-dialog-text");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(),
            "The current project files will be replaced with the recorded backup snapshot. An emergency backup of the "
            "current state is kept before restoring.");
  ASSERT_TRUE(answer(*screen, "restore-backup-dialog", "-cancel"));
  // The same session object is still current after cancelling, so the project was not closed and
  // reopened behind the dialog.
  EXPECT_FALSE(screen->isBusy());
  EXPECT_EQ(current(), session);

  button(*screen, "resilience-action-restore-latest-backup")->click();
  ASSERT_TRUE(answer(*screen, "restore-backup-dialog", "-confirm"));
  // Both conditions are needed: the screen is also idle before the work starts, and a notice alone
  // would not show that the work has ended.
  ASSERT_TRUE(waitUntil([&] { return screen->notice().has_value() && !screen->isBusy(); }));
  ASSERT_EQ(screen->notice(), QStringLiteral("Restored latest backup."))
      << screen->notice().value_or("<none>").toStdString();

  const std::shared_ptr<ProjectSession> reopened = current();
  ASSERT_NE(reopened, nullptr);
  // A different session object with the same project id: the project was really closed and opened
  // again, not refreshed in place.
  EXPECT_NE(reopened, session);
  EXPECT_EQ(reopened->package().projectId(), projectId);
  EXPECT_EQ(noteOf(*reopened), "as backed up");
  // The snapshot replaces the files rather than being merged over them, so a file the backup does
  // not hold is gone.
  EXPECT_FALSE(QFileInfo::exists(reopened->package().root() + "/assets/images/new-since.png"));
  // The emergency backup of the replaced state is kept beside the others.
  int emergency = 0;
  const QDir backups(reopened->package().backupDirectory());
  for (const QFileInfo& entry : backups.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    // Opening the file first skips folders without a backup.json. The quotes belong to the search
    // text, so only a whole JSON string matches and not a longer word containing it.
    if (QFile(entry.filePath() + "/backup.json").open(QIODevice::ReadOnly) &&
        testing::readTextFile(entry.filePath() + "/backup.json").contains("\"pre-restore\"")) {
      ++emergency;
    }
  }
  // Exactly one also shows that the cancelled attempt left no emergency backup behind.
  EXPECT_EQ(emergency, 1);
  // The same project id: the snapshot on screen stays until the next scan.
  testing::drainEvents();
  // The line still says one although the emergency backup now lies on disk too.
  EXPECT_EQ(lines(*screen).value(0), "Available backups: 1");
}

TEST_F(RestoreTest, NoOtherInstanceOpensTheProjectWhileItIsRestored) {
  const std::shared_ptr<ProjectSession> session = openNew();
  // Copied out because the session is closed during the flow, while both callbacks and the other
  // instance still need the package.
  const ProjectPackage package = session->package();
  setNote(*session, "as backed up");
  blockingWait(ProjectResilienceController(session).createBackup());
  setNote(*session, "changed since");
  const std::shared_ptr<ProjectSessionController> sessions = container->notifier(projectSessionProvider);

  std::optional<QString> elsewhere;
  // The lambdas capture locals by reference, which holds because blockingWait keeps this function
  // on the stack until the flow has ended.
  blockingWait(ProjectBackupRestoreFlow::restoreBackupAndReopen(
      newestBackup(*session), [&] { return closeAndLetAnotherInstanceTry(sessions, package, &elsewhere); },
      [&] { return reopenProject(sessions, package.projectId()); }, session));

  // The other open was launched on its own and may finish after the flow. The wait also keeps the
  // local it writes to alive until then.
  ASSERT_TRUE(waitUntil([&] { return elsewhere.has_value(); }));
  // Had the project been free between the close and the reopening, the other instance would have
  // reported "opened".
  EXPECT_EQ(elsewhere, QStringLiteral("busy"));
  const std::shared_ptr<ProjectSession> reopened = current();
  ASSERT_NE(reopened, nullptr);
  // The restore finished normally although another open was attempted in the middle of it.
  EXPECT_EQ(noteOf(*reopened), "as backed up");
}

TEST_F(RestoreTest, AFailedRestoreSaysWhyAndOpensTheProjectAgainUnchanged) {
  const std::shared_ptr<ProjectSession> session = openNew();
  const QString projectId = session->package().projectId();
  setNote(*session, "as backed up");
  const QString folder = blockingWait(ProjectResilienceController(session).createBackup()).folder;
  setNote(*session, "live");
  // The edit changes the copy's bytes, so they no longer match the recorded checksum. Three texts
  // are now in play: "as backed up" in the original snapshot, "tampered" in the edited copy and
  // "live" in the project, so the final reading tells which one was opened.
  sqliteShell(folder + "/project.db", "UPDATE project_metadata SET value = 'tampered' WHERE key = 'note';");

  auto screen = show(ProjectResilienceView::backups);
  ASSERT_TRUE(settle(*screen));
  button(*screen, "resilience-action-restore-latest-backup")->click();
  ASSERT_TRUE(answer(*screen, "restore-backup-dialog", "-confirm"));
  ASSERT_TRUE(waitUntil([&] { return screen->notice().has_value() && !screen->isBusy(); }));
  EXPECT_EQ(screen->notice(), QStringLiteral("Operation failed: Backup checksum mismatch"));
  const std::shared_ptr<ProjectSession> reopened = current();
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->package().projectId(), projectId);
  // Neither the snapshot's text nor the tampered one: the failed restore left the live database in
  // place.
  EXPECT_EQ(noteOf(*reopened), "live");
  testing::drainEvents();
  EXPECT_EQ(lines(*screen).value(0), "Available backups: 1");
  // The reason is kept in the centre's content as well as in the notice, so it survives the
  // reopening.
  EXPECT_EQ(screen->centre()->content().message, screen->notice());
}

// A database viewer the user left open keeps the live database's log: the
// restore must not put the backup's file beside it, where the next open
// would play the old log into it.
TEST_F(RestoreTest, WhileAnotherProgramReadsTheDatabaseTheRestoreIsRefusedAndTheProjectStaysAsItWas) {
  const std::shared_ptr<ProjectSession> session = openNew();
  const QString projectId = session->package().projectId();
  const QString database = session->package().databaseFile();
  setNote(*session, "as backed up");
  blockingWait(ProjectResilienceController(session).createBackup());
  setNote(*session, "live");
  // Rows live1 to live3000, each with a name of 300 characters, some 900,000 characters in all.
  // They are written after the backup, so any of them found in a restored database can only have
  // come from the live state.
  session->database().execute(QStringLiteral(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
      "INSERT INTO tags (id, project_id, name) SELECT 'live' || i, 'p1', printf('%.300c', 'x') FROM n"));
  // Opened through plain SQLite without an OwnReader, so the restore has to take this connection
  // for another program's.
  sqlite3* viewer = nullptr;
  ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(database).constData(), &viewer, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
  // SQLite puts off opening the file until a statement needs it, so without this query the viewer
  // would hold nothing and the restore would have no reason to refuse.
  ASSERT_EQ(sqlite3_exec(viewer, "SELECT count(*) FROM tags", nullptr, nullptr, nullptr), SQLITE_OK);

  auto screen = show(ProjectResilienceView::backups);
  ASSERT_TRUE(settle(*screen));
  // Shared by the refused and the successful attempt, so both go through the same clicks and only
  // the viewer differs. It returns false if the dialog could not be answered.
  const auto restore = [&] {
    button(*screen, "resilience-action-restore-latest-backup")->click();
    if (!answer(*screen, "restore-backup-dialog", "-confirm")) return false;
    return waitUntil([&] { return screen->notice().has_value() && !screen->isBusy(); });
  };
  ASSERT_TRUE(restore());
  EXPECT_EQ(screen->notice(), QStringLiteral("Operation failed: the backup was not restored, because another program is "
                                             "reading this project's database; close it and try again"));
  // A refusal, in the danger colour rather than a plain line's.
  EXPECT_EQ(messageColour(*screen), dangerText(ZelkThemeContext::palette()));
  std::shared_ptr<ProjectSession> reopened = current();
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(noteOf(*reopened), "live");
  // The rows are counted as well as the note read, since a log lost or cut short on the way could
  // drop part of the large insert.
  EXPECT_EQ(shell(*reopened, "SELECT count(*) FROM tags;").trimmed(), "3000");

  // Once the viewer is closed the same restore goes through, and what opens
  // is the backup, whole.
  sqlite3_close_v2(viewer);
  ASSERT_TRUE(restore());
  EXPECT_EQ(screen->notice(), QStringLiteral("Restored latest backup."));
  // The colour has to change back: a refusal's colour must not stick to the success that follows
  // it.
  EXPECT_NE(messageColour(*screen), dangerText(ZelkThemeContext::palette()));
  reopened = current();
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(noteOf(*reopened), "as backed up");
  // The backup was taken before the insert, so its table is empty; any row here would have been
  // played in from the old log.
  EXPECT_EQ(shell(*reopened, "SELECT count(*) FROM tags;").trimmed(), "0");
  // Right values alone do not prove a whole file, since pages from two databases can be mixed
  // where these queries do not look.
  EXPECT_TRUE(reopened->database().quickCheck());
}

// A worker of this program reading the database (a copy under way) ends by
// itself: the restore waits for it, even past the time another program is
// given, and goes through.
TEST_F(RestoreTest, ThisProgramsOwnReaderDoesNotMakeTheRestoreRefuse) {
  const std::shared_ptr<ProjectSession> session = openNew();
  const QString database = session->package().databaseFile();
  setNote(*session, "as backed up");
  blockingWait(ProjectResilienceController(session).createBackup());
  setNote(*session, "live");
  // Tells the main thread that the worker's read transaction is open. Without it the restore could
  // start, and succeed, before there was a reader to wait for.
  std::promise<void> reading;
  std::thread worker([&] {
    // Declared before the connection is opened and destroyed when the lambda ends, after the
    // close, so the reader is announced for as long as its connection exists.
    const sql::OwnReader own(database);
    sqlite3* reader = nullptr;
    sqlite3_open_v2(QFile::encodeName(database).constData(), &reader, SQLITE_OPEN_READONLY, nullptr);
    // BEGIN by itself takes no lock in SQLite; the SELECT starts the read, and the open
    // transaction holds it until the COMMIT.
    sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM tags;", nullptr, nullptr, nullptr);
    reading.set_value();
    // With a shorter sleep the test would pass even if the worker were treated like another
    // program, because it would be gone before the refusal.
    std::this_thread::sleep_for(std::chrono::milliseconds(2600));
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(reader);
  });
  reading.get_future().wait();

  auto screen = show(ProjectResilienceView::backups);
  ASSERT_TRUE(settle(*screen));
  button(*screen, "resilience-action-restore-latest-backup")->click();
  ASSERT_TRUE(answer(*screen, "restore-backup-dialog", "-confirm"));
  // The result is stored rather than asserted at once: a failed ASSERT returns from the function,
  // and destroying a thread that has not been joined ends the whole process.
  const bool ended = waitUntil([&] { return screen->notice().has_value() && !screen->isBusy(); });
  worker.join();
  ASSERT_TRUE(ended);
  EXPECT_EQ(screen->notice(), QStringLiteral("Restored latest backup."));
  const std::shared_ptr<ProjectSession> reopened = current();
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(noteOf(*reopened), "as backed up");
}

TEST_F(RestoreTest, WhenTheProjectCannotOpenAgainTheScreenSaysBothReasons) {
  const std::shared_ptr<ProjectSession> session = openNew();
  const QString projectId = session->package().projectId();
  setNote(*session, "as backed up");
  const QString folder = blockingWait(ProjectResilienceController(session).createBackup()).folder;
  sqliteShell(folder + "/project.db", "UPDATE project_metadata SET value = 'tampered' WHERE key = 'note';");
  // Set after the first open, which must succeed; from here on, opening this project id fails.
  // With the tampered copy above, both the restore and the reopening after it go wrong.
  manager->failures.insert(projectId, [] { return std::make_exception_ptr(StateError(QStringLiteral("disk gone"))); });

  auto screen = show(ProjectResilienceView::backups);
  ASSERT_TRUE(settle(*screen));
  button(*screen, "resilience-action-restore-latest-backup")->click();
  ASSERT_TRUE(answer(*screen, "restore-backup-dialog", "-confirm"));
  ASSERT_TRUE(waitUntil([&] { return screen->notice().has_value() && !screen->isBusy(); }));
  // The restore's reason comes first and the reopening's second, so the later error does not hide
  // the one that started it.
  const QString expected = QStringLiteral(
      "Operation failed: Backup checksum mismatch. The project could not be opened again: disk gone");
  EXPECT_EQ(screen->notice(), expected);
  // No session is left after the failed reopening, and the screen falls back to its line for no
  // project while still keeping the message.
  EXPECT_EQ(current(), nullptr);
  EXPECT_EQ(lines(*screen), QStringList{"No active project"});
  EXPECT_EQ(screen->centre()->content().message, expected);
}

// Project B's backup in the place of A's own (the same folder name).
TEST_F(RestoreTest, ABackupOfAnotherProjectIsRefusedWhileTheProjectStaysOpenAndUnchanged) {
  const std::shared_ptr<ProjectSession> other = openNew();
  setNote(*other, "B's text");
  const QString foreign = blockingWait(ProjectResilienceController(other).createBackup()).folder;
  closeProject();

  const std::shared_ptr<ProjectSession> session = openNew();
  const QString projectId = session->package().projectId();
  setNote(*session, "A's text");
  const QString own = blockingWait(ProjectResilienceController(session).createBackup()).folder;
  // A's files are removed before the copy so that none of them is left among B's. The path stays
  // the same, so A's recorded backup now leads to B's contents.
  ASSERT_TRUE(QDir(own).removeRecursively());
  fs::copyRecursive(foreign, own);
  // Taken after the swap and the last note, so a difference later can only come from the attempted
  // restore.
  const auto before = tree(session->package().root());

  auto screen = show(ProjectResilienceView::backups);
  ASSERT_TRUE(settle(*screen));
  button(*screen, "resilience-action-restore-latest-backup")->click();
  ASSERT_TRUE(answer(*screen, "restore-backup-dialog", "-confirm"));
  ASSERT_TRUE(waitUntil([&] { return screen->notice().has_value() && !screen->isBusy(); }));
  EXPECT_EQ(screen->notice(), QStringLiteral("Operation failed: Backup belongs to another project; live project unchanged"));
  EXPECT_EQ(current(), session) << "refused before the project closed";
  EXPECT_EQ(tree(session->package().root()), before);

  // Opened afresh so that the note and the manifest are read from disk, not from what the old
  // session held in memory.
  closeProject();
  const std::shared_ptr<ProjectSession> reopened = open(projectId);
  EXPECT_EQ(reopened->manifest().projectId(), projectId);
  EXPECT_EQ(noteOf(*reopened), "A's text");
}

// The restore itself refuses, for callers that skip the flow: whichever of
// `backup.json` and the manifest copy names the other project.
TEST_F(RestoreTest, TheRestoreRefusesABackupNamingAnotherProjectAndChangesNothing) {
  const std::shared_ptr<ProjectSession> other = openNew();
  const QString otherId = other->package().projectId();
  const QString foreign = blockingWait(ProjectResilienceController(other).createBackup()).folder;
  // B's manifest and id are kept in locals, since the cases below plant them in copies of A's
  // backup after B has been closed.
  const QByteArray foreignManifest = testing::readTextFile(foreign + "/project.json");
  closeProject();
  const std::shared_ptr<ProjectSession> session = openNew();
  const ProjectPackage package = session->package();
  setNote(*session, "A's text");
  const QString own = blockingWait(ProjectResilienceController(session).createBackup()).folder;
  // The service is called directly below, without the flow that would close the project first, so
  // the test closes it.
  closeProject();

  // Each case builds its folder only when called. The last two start from a fresh copy of A's good
  // backup and change one file, so a refusal can be put down to that file alone.
  const std::pair<const char*, std::function<QString()>> cases[] = {
      {"the other project's whole backup", [&] { return foreign; }},
      {"a manifest copy of the other project",
       [&] {
         const QString copy = own + "-manifest";
         fs::copyRecursive(own, copy);
         writeTextFile(copy + "/project.json", foreignManifest);
         return copy;
       }},
      {"backup.json naming the other project",
       [&] {
         const QString copy = own + "-metadata";
         fs::copyRecursive(own, copy);
         QByteArray metadata = testing::readTextFile(copy + "/backup.json");
         // Replaces every occurrence of A's id in the raw bytes and leaves the rest of the
         // metadata as the backup wrote it.
         metadata.replace(package.projectId().toUtf8(), otherId.toUtf8());
         writeTextFile(copy + "/backup.json", metadata);
         return copy;
       }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    const QString folder = make();
    // Taken after the folder is made, because two of the cases write their copy beside A's own
    // backup and would otherwise count as changes.
    const auto before = tree(package.root());
    const auto refused =
        testing::thrownBy<BackupIntegrityException>([&] { blockingWait(ProjectBackupService().restore(folder, package)); });
    ASSERT_TRUE(refused.has_value());
    // The three cases end in the same message, whichever file gave the other project away.
    EXPECT_EQ(refused->message(), "Backup belongs to another project; live project unchanged");
    EXPECT_EQ(tree(package.root()), before);
  }
  // A last open shows that the package is still usable after three refused restores, beyond having
  // the same files.
  const std::shared_ptr<ProjectSession> reopened = open(package.projectId());
  EXPECT_EQ(noteOf(*reopened), "A's text");
}

}  // namespace
}  // namespace zelk
