/*
 * Opens, saves, unlocks and closes real project packages through the session manager, and checks
 * what is left on disk as well as the session object. A test first shapes a package with plain
 * file writes or the sqlite shell, then opens it with a manager built from the fixture's setup,
 * and afterwards compares lock files, backups, manifest and database. Counters and switches in the
 * fixture, such as cacheClears and failWorkspaceFactory, let a test count or break a single step.
 * An open session holds the package's lock files, so it has to be closed before the next open that
 * is meant to succeed.
 */
#include "core/jobs/background_job_queue.h"
#include "core/platform/file_system.h"
#include "database/project/project_database_errors.h"
#include "database/sql/database_log.h"
#include "project_store/commands/command_bus.h"
#include "project_store/persistence/project_backup_service.h"
#include "project_store/persistence/project_locked_exception.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "project_store/persistence/restore_areas.h"
#include "project_store/persistence/restore_staging_journal.h"
#include "projectsession/session_fixture.h"
#include "support/platform_error_capture.h"
#include "support/killed_session.h"
#include "support/project_database_fixtures.h"
#include "support/sqlite_shell.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::readTextFile;
using testing::sqliteShell;
using testing::writeTextFile;

class ProjectSessionManagerTest : public testing::SessionStoreTest {
 protected:
  // The manager is a local, so the returned session outlives it, and two opens in one test share
  // nothing but the files and the fixture's own state.
  std::shared_ptr<ProjectSession> open(const ProjectPackage& package) {
    ProjectSessionManager manager(setup());
    return blockingWait(manager.open(package));
  }
  // Returns the message of the expected exception. An exception of another type passes through and
  // fails the test; an open that succeeds is recorded as a failure and gives an empty message.
  template <typename Exception>
  QString openFailure(const ProjectPackage& package) {
    ProjectSessionManager manager(setup());
    try {
      blockingWait(manager.open(package));
    } catch (const Exception& error) {
      return error.message();
    }
    ADD_FAILURE() << "the open did not fail as expected";
    return {};
  }
  static QStringList backups(const ProjectPackage& package) { return entries(package.backupDirectory()); }
  // The hash is pasted into the SQL as it stands, so callers pass either NULL or a literal with
  // its own quotes, such as 'verifier'.
  static void lockProject(const ProjectPackage& package, const QString& hash, int locked) {
    sqliteShell(package.databaseFile(),
                QStringLiteral("INSERT INTO security_settings (project_id, passphrase_hash, locked, updated_at) "
                               "VALUES ('%1', %2, %3, 0);")
                    .arg(package.projectId(), hash, QString::number(locked)));
  }
};

TEST_F(ProjectSessionManagerTest, OpenSaveAndCloseOnARealPackage) {
  const ProjectPackage package = createPackage();
  const QByteArray manifestAtOpen = readTextFile(package.manifestFile());
  const auto session = open(package);

  EXPECT_EQ(session->mode(), ProjectOpenMode::readWrite);
  EXPECT_EQ(session->manifest().projectId(), package.projectId());
  EXPECT_TRUE(session->database().isOpen());
  EXPECT_EQ(session->sessionLock().package(), package);
  // The lock file of the open: a fresh id (not the session lock's), the
  // project and the time of the open in UTC.
  const QString projectLock = QString::fromUtf8(readTextFile(package.lockFile()));
  // The id must have the shape of a random UUID: the third group starts with 4 and the fourth with
  // 8, 9, a or b. The anchors at both ends also rule out further fields.
  const QRegularExpression form(
      QString::fromUtf8(R"re(^\{"sessionId":"([0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12})",)re"
                        R"re("projectId":"%1","openedAt":"2024-01-02T03:04:05\.000Z"\}$)re")
          .arg(package.projectId()));
  const QRegularExpressionMatch match = form.match(projectLock);
  ASSERT_TRUE(match.hasMatch()) << projectLock.toStdString();
  EXPECT_NE(match.captured(1), *session->sessionLock().ownSessionId());
  EXPECT_TRUE(exists(package.sessionFile()));
  EXPECT_TRUE(backups(package).isEmpty()) << "a current database needs no backup";

  auto& runtime = session->mutationRuntime();
  // One command through the bus serves two checks: it makes the session unsaved now, and it is the
  // history entry the reopened session must be able to undo.
  blockingWait(runtime.bus().execute(
      std::make_shared<testing::NoteCommand>(session->database(), "n1", package.projectId(), "draft")));
  EXPECT_TRUE(runtime.state().hasUnsavedChanges());

  // Moves the clock on by 90 seconds, so the save has to write an updatedAt that differs from the
  // one read at the open.
  m_clock.advanceMilliseconds(90'000);
  blockingWait(session->save());
  EXPECT_FALSE(runtime.state().hasUnsavedChanges());
  // Only updatedAt changes; the session keeps the manifest it read.
  const ProjectManifest read = ProjectManifest::fromJsonText(manifestAtOpen);
  // The expected text is the old manifest with one value replaced, so a save that reordered fields
  // or changed spacing would show up as well.
  QByteArray expected = manifestAtOpen;
  expected.replace(("\"updatedAt\": \"" + read.updatedAt().toIso8601String() + "\"").toUtf8(),
                   ("\"updatedAt\": \"" + m_clock.nowUtc().toIso8601String() + "\"").toUtf8());
  // Guards the comparison below: if the replacement had matched nothing, an unchanged manifest
  // would pass as a saved one.
  EXPECT_NE(expected, manifestAtOpen);
  EXPECT_EQ(readTextFile(package.manifestFile()), expected);
  EXPECT_EQ(session->manifest().updatedAt(), read.updatedAt());

  blockingWait(session->close());
  expectNoLocks(package);
  EXPECT_FALSE(session->database().isOpen());
  EXPECT_TRUE(session->jobQueue().isDisposed());
  EXPECT_EQ(cacheClears, 1);
  // Later callers share the finished close; nothing runs twice.
  blockingWait(session->close());
  EXPECT_EQ(cacheClears, 1);

  // The history came back through the registered command type.
  const auto reopened = open(package);
  EXPECT_TRUE(reopened->mutationRuntime().canUndo());
  EXPECT_FALSE(reopened->mutationRuntime().state().hasUnsavedChanges());
  blockingWait(reopened->close());
}

// SQLite counts every committed change of the file in bytes 24-27 of its
// header, big-endian.
quint32 sessionFileChangeCounter(const QString& databaseFile) {
  QFile file(databaseFile);
  // Zero stands for a file that cannot be opened or is shorter than 28 bytes, the least that holds
  // bytes 24 to 27.
  if (!file.open(QIODevice::ReadOnly)) return 0;
  const QByteArray header = file.read(28);
  if (header.size() < 28) return 0;
  // The cast matters because char may be signed: a byte of 0xFF would otherwise widen to
  // 0xFFFFFFFF and spoil the bytes above it.
  const auto byte = [&header](int at) { return quint32(static_cast<unsigned char>(header[at])); };
  // The first byte weighs most: 00 00 01 02 gives 1 * 256 + 2 = 258.
  return byte(24) << 24 | byte(25) << 16 | byte(26) << 8 | byte(27);
}

// The open's writes (its schema version row, and on the first open the
// history rows no factory can rebuild marked abandoned) reach the disk in
// one commit: each commit waits for the disk.
TEST_F(ProjectSessionManagerTest, AnOpenCommitsItsWritesOnce) {
  const ProjectPackage package = createPackage();
  // The first two payloads hold a number where the third holds a string; only the third can be
  // rebuilt into a command, as the checks in the loop show.
  sqliteShell(package.databaseFile(),
              QStringLiteral("INSERT INTO command_history_entries (id, project_id, command_type, label, payload, "
                             "sequence) VALUES ('bad-1', '%1', 'test.note', 'Note', '{\"value\":1}', 1), "
                             "('bad-2', '%1', 'test.note', 'Note', '{\"value\":2}', 2), "
                             "('good', '%1', 'test.note', 'Note', '{\"value\":\"v\"}', 3);")
                  .arg(package.projectId()));
  // The order of the rounds matters: the first open marks the two bad rows abandoned, so the
  // second finds none left to mark or report.
  for (const bool damaged : {true, false}) {
    SCOPED_TRACE(damaged ? "with damaged rows" : "with none left");
    // Removes the row so that the open has to write it again; without this the second round would
    // have nothing to commit but the token.
    sqliteShell(package.databaseFile(), QStringLiteral("DELETE FROM project_metadata WHERE key = 'schemaVersion';"));
    // Read after the shell's DELETE, which is a commit of its own and would otherwise be counted
    // as the open's.
    const quint32 before = sessionFileChangeCounter(package.databaseFile());
    testing::PlatformErrorCapture reported;
    const auto session = open(package);
    // One more: the session's token, which lands in the file before its
    // log starts.
    EXPECT_EQ(sessionFileChangeCounter(package.databaseFile()), before + 2);
    // Two damaged rows give one report, not two, and the capture starts empty in each round
    // because it is created inside the loop.
    EXPECT_EQ(reported.texts().size(), damaged ? 1 : 0);
    EXPECT_EQ(session->mutationRuntime().history().undoCommands().size(), 1u);
    EXPECT_EQ(sqliteShell(package.databaseFile(),
                          QStringLiteral("SELECT id, status FROM command_history_entries ORDER BY sequence; "
                                         "SELECT value FROM project_metadata WHERE key = 'schemaVersion';")),
              QStringLiteral("bad-1|abandoned\nbad-2|abandoned\ngood|applied\n%1\n").arg(ProjectDatabase::kSchemaVersion));
    blockingWait(session->close());
  }
}

TEST_F(ProjectSessionManagerTest, ReadOnlySessionRefusesSave) {
  const ProjectPackage package = createPackage();
  const QByteArray manifest = readTextFile(package.manifestFile());
  // The session gets no database, runtime or lock, so the refusal has to come before the save
  // reaches for one of them.
  ProjectSession::Parts parts{.package = package, .manifest = ProjectManifest::fromJsonText(manifest)};
  parts.mode = ProjectOpenMode::readOnly;
  const auto session = ProjectSession::create(std::move(parts), m_clock);
  try {
    blockingWait(session->save());
    FAIL() << "a read-only session saved";
  } catch (const StateError& error) {
    EXPECT_EQ(error.message(), "Read-only project sessions cannot be saved");
  }
  EXPECT_EQ(readTextFile(package.manifestFile()), manifest);
  EXPECT_EQ(projectOpenModeText(ProjectOpenMode::readOnly), "ProjectOpenMode.readOnly");
}

TEST_F(ProjectSessionManagerTest, RefusalsLeaveNothingOpenOrLocked) {
  {
    SCOPED_TRACE("manifest of another project");
    const ProjectPackage package = createPackage();
    // Same folder but another id: the manifest read from the root names the real project, which
    // the open must notice.
    const ProjectPackage impostor(QStringLiteral("someone-else"), package.root());
    EXPECT_EQ(openFailure<StateError>(impostor), "Project ID does not match package identity");
    expectNoLocks(package);
  }
  {
    SCOPED_TRACE("locked by passphrase");
    const ProjectPackage package = createPackage();
    // Both conditions of the lock rule are met here, a stored verifier and the locked flag; the
    // test after this one leaves out one at a time.
    lockProject(package, QStringLiteral("'verifier'"), 1);
    EXPECT_EQ(openFailure<ProjectLockedException>(package),
              QStringLiteral("ProjectLockedException(projectId: %1)").arg(package.projectId()));
    expectNoLocks(package);
    // The connection was closed: the file takes a writer at once.
    sqliteShell(package.databaseFile(), QStringLiteral("BEGIN EXCLUSIVE; COMMIT;"));
  }
  {
    SCOPED_TRACE("workspace services fail after the database opened");
    const ProjectPackage package = createPackage();
    // This step fails late, when the database is already open, so the open has to undo what it had
    // done so far. The switch is turned off again for the cases below.
    failWorkspaceFactory = true;
    EXPECT_EQ(openFailure<StateError>(package), "workspace services failed");
    failWorkspaceFactory = false;
    expectNoLocks(package);
  }
  {
    SCOPED_TRACE("database file missing");
    const ProjectPackage package = createPackage();
    QFile::remove(package.databaseFile());
    openFailure<ProjectDatabaseUnavailableException>(package);
    expectNoLocks(package);
    EXPECT_TRUE(backups(package).isEmpty());
    EXPECT_FALSE(exists(package.databaseFile())) << "only project creation makes a database";
  }
  // Covers a link at both levels, the database folder and the file in it. The real data is moved
  // next to the package and linked back, so an open that followed the link would find a working
  // database.
  for (const char* linked : {"database", "database/project.db"}) {
    SCOPED_TRACE(std::string("a link in place of ") + linked);
    const ProjectPackage package = createPackage();
    const QString moved = package.root() + QStringLiteral(".elsewhere");
    const QString place = package.root() + QLatin1Char('/') + QLatin1String(linked);
    ASSERT_TRUE(QFile::rename(place, moved));
    ASSERT_TRUE(QFile::link(moved, place));
    // For the folder case the database lies inside the moved folder; for the file case the moved
    // path is the database itself.
    const QString databaseOutside = QFileInfo(moved).isDir() ? moved + QStringLiteral("/project.db") : moved;
    // Compared again after the refusal, to show that nothing was written through the link.
    const QByteArray before = readTextFile(databaseOutside);
    EXPECT_TRUE(openFailure<FileSystemException>(package).startsWith(
        QStringLiteral("Refused to follow a symbolic link inside the project")));
    expectNoLocks(package);
    EXPECT_EQ(readTextFile(databaseOutside), before);
  }
  {
    SCOPED_TRACE("held by a live session");
    const ProjectPackage package = createPackage();
    const auto first = open(package);
    // Both lock files are read before the second open, whose cleanup after its failure must not
    // touch files that belong to the first session.
    const QByteArray held = readTextFile(package.sessionFile());
    const QByteArray projectLock = readTextFile(package.lockFile());
    openFailure<ProjectSessionBusyException>(package);
    // The running session keeps both of its files.
    EXPECT_EQ(readTextFile(package.sessionFile()), held);
    EXPECT_EQ(readTextFile(package.lockFile()), projectLock);
    blockingWait(first->close());
  }
}

TEST_F(ProjectSessionManagerTest, LockRuleNeedsAVerifierAndTheLockedFlag) {
  struct Case {
    const char* name;
    QString hash;
    int locked;
  };
  // Each case lacks one half of the rule: a locked flag without a verifier, then a verifier with
  // the flag at 0. Both must open without an unlock.
  for (const Case& c : {Case{"no verifier", "NULL", 1}, Case{"unlocked", "'verifier'", 0}}) {
    SCOPED_TRACE(c.name);
    const ProjectPackage package = createPackage();
    lockProject(package, c.hash, c.locked);
    blockingWait(open(package)->close());
  }
}

TEST_F(ProjectSessionManagerTest, UnlockClosesTheDatabaseAndLetsTheProjectOpen) {
  const ProjectPackage package = createPackage();
  lockProject(package, QStringLiteral("'verifier'"), 1);
  ProjectSessionManager::Setup s = setup();
  int calls = 0;
  // Stands in for the passphrase check. On the right passphrase it clears the locked flag itself,
  // which is why the plain open further down succeeds.
  s.unlockPassphrase = [&calls](ProjectDatabase& database, QString projectId,
                                QString passphrase) -> QCoro::Task<bool> {
    ++calls;
    const bool right = passphrase == "open sesame";
    if (right) {
      database.execute(QStringLiteral("UPDATE security_settings SET locked = 0 WHERE project_id = '%1'").arg(projectId));
    }
    // The result is passed as a parameter because a parameter is copied into the coroutine's
    // frame. A capture would live in the temporary closure, which is gone once this statement
    // ends.
    return [](bool result) -> QCoro::Task<bool> { co_return result; }(right);
  };
  ProjectSessionManager manager(s);
  // The wrong passphrase comes first, so the second call also shows that a refused unlock left the
  // database closed and the project free for another try.
  EXPECT_FALSE(blockingWait(manager.unlockProject(package, "wrong")));
  EXPECT_TRUE(blockingWait(manager.unlockProject(package, "open sesame")));
  EXPECT_EQ(calls, 2);
  expectNoLocks(package);
  blockingWait(blockingWait(manager.open(package))->close());

  // The app's own lock service: a verifier that no passphrase can match
  // (no salt stored) keeps the project locked.
  sqliteShell(package.databaseFile(), QStringLiteral("UPDATE security_settings SET locked = 1;"));
  // Built from the fixture's setup without the replaced callback, so the check is the app's own.
  ProjectSessionManager plain(setup());
  EXPECT_FALSE(blockingWait(plain.unlockProject(package, "open sesame")));
  EXPECT_THROW(blockingWait(plain.open(package)), ProjectLockedException);
  expectNoLocks(package);
}

TEST_F(ProjectSessionManagerTest, OlderDatabaseGetsOnePreMigrationBackup) {
  const ProjectPackage package = createPackage();
  QFile::remove(package.databaseFile());
  // Replaces the created database with one at version 61, one behind the 62 expected after the
  // open, so that a single migration step is due.
  testing::writeProjectDatabaseAtVersion(package.databaseFile(), 61);

  blockingWait(open(package)->close());
  const QStringList made = backups(package);
  ASSERT_EQ(made.size(), 1);
  const Json metadata = parseJson(readTextFile(package.backupDirectory() + "/" + made.front() + "/backup.json"));
  EXPECT_EQ(metadata.at("type"), "pre-migration");
  EXPECT_EQ(metadata.at("note"), "Automatic backup before database migration v61 → v62");
  // The copy still says 61 while the live file says 62, so the backup was taken before the
  // migration changed anything.
  EXPECT_EQ(sqliteShell(package.backupDirectory() + "/" + made.front() + "/project.db",
                        QStringLiteral("PRAGMA user_version;")),
            "61\n");
  EXPECT_EQ(sqliteShell(package.databaseFile(), QStringLiteral("PRAGMA user_version;")), "62\n");

  blockingWait(open(package)->close());
  EXPECT_EQ(backups(package).size(), 1) << "a migrated database needs no second backup";
}

TEST_F(ProjectSessionManagerTest, CloseRunsEveryStepOnceAndRaisesTheFirstError) {
  const ProjectPackage package = createPackage();
  {
    SCOPED_TRACE("the first step fails");
    const auto session = open(package);
    // Makes one cache clear fail; the retry further down then succeeds.
    cacheClearFailures = 1;
    try {
      blockingWait(session->close());
      FAIL() << "the close succeeded";
    } catch (const StateError& error) {
      EXPECT_EQ(error.message(), "cache clear failed");
    }
    // The later steps ran all the same.
    EXPECT_FALSE(session->database().isOpen());
    EXPECT_TRUE(session->jobQueue().isDisposed());
    expectNoLocks(package);
    // The failed close was forgotten: the next one retries the clear only.
    blockingWait(session->close());
    // Two calls in all: the one that failed and its retry. The counter starts at zero because this
    // is the first session of the test.
    EXPECT_EQ(cacheClears, 2);
  }
  {
    SCOPED_TRACE("session.lock replaced by an unreadable file");
    const auto session = open(package);
    // An empty session.lock no longer shows who owns it, so the close reports an error and leaves
    // the file where it is.
    writeTextFile(package.sessionFile(), "");
    EXPECT_THROW(blockingWait(session->close()), StateError);
    // Everything the session held is released all the same.
    EXPECT_FALSE(session->database().isOpen());
    EXPECT_FALSE(exists(package.lockFile()));
    // Reported once; the app can still quit.
    blockingWait(session->close());
    // The second close succeeds without deleting the file, which still has the empty content
    // written above; the test has to remove it before the next open.
    EXPECT_EQ(readTextFile(package.sessionFile()), "");
    QFile::remove(package.sessionFile());
  }
  {
    SCOPED_TRACE("deleting .project.lock fails");
    const auto session = open(package);
    // The earlier blocks already raised the counter, so this one measures from where it stands.
    const int clearsBefore = cacheClears;
    // A folder with a file in it takes the place of the lock file, so deleting that path as a
    // plain file fails.
    QFile::remove(package.lockFile());
    writeTextFile(package.lockFile() + "/in-the-way", "x");
    EXPECT_THROW(blockingWait(session->close()), FileSystemException);
    EXPECT_FALSE(session->database().isOpen());
    // The other lock file is gone although deleting .project.lock failed, so one failed step does
    // not hold up the rest of the release.
    EXPECT_FALSE(exists(package.sessionFile()));
    // Clears the way, so that the second close can finish the one step still open.
    QDir(package.lockFile()).removeRecursively();
    blockingWait(session->close());
    EXPECT_EQ(cacheClears, clearsBefore + 1) << "finished steps are not repeated";
  }
}

// The state a restore of `backup` leaves when it is killed while swapping
// the manifest: journal written, the live manifest moved aside, its staged
// copy not yet in place.
void cutRestoreShortAtTheManifestSwap(const ProjectPackage& package, const QString& backup,
                                      const testing::FakeClock& clock) {
  // The emergency backup has to be taken first, while the live files are still in place; its path
  // is recorded in the journal below.
  const QString emergency =
      ProjectBackupService(clock).createNow(package, "pre-restore", ProjectBackupService::kEmergencyNote);
  // Both staged copies have to exist before the journal names them, since finishing the restore
  // means moving them into place.
  fs::copyRecursive(backup + "/project.json", restoreStagingPathOf(package.manifestFile()));
  fs::copyRecursive(backup + "/project.db", restoreStagingPathOf(package.databaseFile()));
  RestoreStagingJournal::create(package,
                                {{"manifest", restoreStagingPathOf(package.manifestFile())},
                                 {"database", restoreStagingPathOf(package.databaseFile())}},
                                clock, emergency);
  // After this the package has no project.json at all. An open that read the manifest before
  // finishing the restore would fail here.
  fs::renamePath(package.manifestFile(), restoreOldPathOf(package.manifestFile()));
}

// Sets access and modification time alike, in whole seconds: the division drops the milliseconds,
// so 1500 ms becomes second 1. A failed assertion leaves only this helper; the calling test goes
// on.
void setModified(const QString& file, const DateTime& time) {
  const std::int64_t ms = time.toUtc().millisecondsSinceEpoch();
  const timespec times[2] = {{ms / 1000, 0}, {ms / 1000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
}

// Gives an empty text when the row does not exist, since the shell then prints nothing; an
// existing value would come with a newline after it.
QString noteOf(const ProjectPackage& package) {
  return sqliteShell(package.databaseFile(), "SELECT value FROM project_metadata WHERE key = 'note';");
}

TEST_F(ProjectSessionManagerTest, OpeningFinishesARestoreCutShortBeforeReadingThePackage) {
  struct Case {
    const char* name;
    // Also killed while a later open wrote its session.lock.
    bool emptySessionLock;
  };
  for (const Case& c : {Case{"restore killed at the manifest swap", false},
                        Case{"and an open killed while writing session.lock", true}}) {
    SCOPED_TRACE(c.name);
    const ProjectPackage package = createPackage();
    const QString backup = ProjectBackupService(m_clock).createNow(package, "manual", "Manual UI backup");
    // Kept from before the change below, because after the open the manifest must match the backup
    // byte for byte.
    const QByteArray manifest = readTextFile(package.manifestFile());
    // The project moved on after the backup.
    writeTextFile(package.manifestFile(), QByteArray(manifest).replace("\"Saga\"", "\"Later\""));
    sqliteShell(package.databaseFile(), "INSERT INTO project_metadata (key, value) VALUES ('note', 'later');");
    cutRestoreShortAtTheManifestSwap(package, backup, m_clock);
    if (c.emptySessionLock) {
      writeTextFile(package.sessionFile(), "");
      // Minus 60,000,000 microseconds puts the empty lock file one minute before the test's clock,
      // so it does not look like one an open is writing right now.
      setModified(package.sessionFile(), m_clock.nowUtc().addMicroseconds(-60'000'000));
    }

    const auto session = open(package);
    // Wholly the backup's state.
    EXPECT_EQ(session->manifest().name(), "Saga");
    EXPECT_EQ(readTextFile(package.manifestFile()), manifest);
    blockingWait(session->close());
    // The note 'later' was added after the backup, so an empty result shows that the database was
    // swapped too and not only the manifest.
    EXPECT_EQ(noteOf(package), "");
    // What a finished restore must have cleared away: the manifest moved aside, the staged
    // database and the journal. A journal left behind would still describe a restore in progress.
    for (const QString& leftover : {restoreOldPathOf(package.manifestFile()),
                                    restoreStagingPathOf(package.databaseFile()),
                                    RestoreStagingJournal::journalPathFor(package)}) {
      EXPECT_FALSE(exists(leftover)) << leftover.toStdString();
    }
  }
}

TEST_F(ProjectSessionManagerTest, AManifestThatCannotBeParsedGivesWayToItsBackup) {
  const ProjectPackage package = createPackage();
  blockingWait(open(package)->close());
  {
    SCOPED_TRACE("without a backup the open is refused");
    // The text stops in the middle of a string, like a write that was cut short, so parsing it
    // fails.
    writeTextFile(package.manifestFile(), "{\"format\": \"zelk");
    openFailure<FormatException>(package);
    expectNoLocks(package);
    // The refused open left the broken manifest alone. The next block depends on that, as it
    // starts from this same file.
    EXPECT_EQ(readTextFile(package.manifestFile()), "{\"format\": \"zelk");
  }
  {
    SCOPED_TRACE("with one the project opens from it");
    // Differs from the created manifest in its name, so the name check below proves which file the
    // session was opened from.
    const ProjectManifest saved(ProjectManifest::Fields{.projectId = package.projectId(),
                                                        .name = "Saved",
                                                        .description = "",
                                                        .createdAt = m_clock.nowUtc(),
                                                        .updatedAt = m_clock.nowUtc(),
                                                        .applicationVersion = "1.2.0-rc.1",
                                                        .projectVersion = "1.2.0-rc.1",
                                                        .tags = {}});
    writeTextFile(package.manifestFile() + ".bak", saved.toJsonText().toUtf8());
    const auto session = open(package);
    EXPECT_EQ(session->manifest().name(), "Saved");
    blockingWait(session->close());
    const QStringList aside =
        QDir(package.manifestDirectory()).entryList({"project.json.unreadable-*"}, QDir::Files);
    // The broken manifest is not thrown away: it is moved aside under a name of its own, with its
    // bytes unchanged.
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readTextFile(package.manifestDirectory() + "/" + aside.front()), "{\"format\": \"zelk");
  }
}

TEST_F(ProjectSessionManagerTest, OpeningRemovesBackupsThatWereCutShort) {
  const ProjectPackage package = createPackage();
  const QString complete = ProjectBackupService(m_clock).createNow(package, "manual", "Manual UI backup");
  const QString cut = package.backupDirectory() + "/0b7e6a54-7a3c-4c1e-9f5e-1d2c3b4a5f60";
  // The cut folder holds a manifest and the first few bytes of a database, but no backup.json, the
  // metadata file a finished backup has.
  writeTextFile(cut + "/project.json", readTextFile(package.manifestFile()));
  writeTextFile(cut + "/project.db", "SQLite format 3");

  blockingWait(open(package)->close());
  // Only the finished backup remains, so the cleanup tells the two apart and does not simply empty
  // the folder.
  EXPECT_EQ(backups(package), QStringList{QFileInfo(complete).fileName()});
}

TEST_F(ProjectSessionManagerTest, OlderDatabaseWithAnInterruptedTransactionStillGetsItsBackup) {
  const ProjectPackage package = createPackage();
  QFile::remove(package.databaseFile());
  testing::writeProjectDatabaseAtVersion(package.databaseFile(), 61);
  // A writer killed inside a large transaction leaves a hot journal.
  QProcess shell;
  shell.start("sqlite3", {package.databaseFile()});
  ASSERT_TRUE(shell.waitForStarted());
  // With a cache of two pages, the 300 rows of 4000 random bytes, about 1.2 MB, do not fit in
  // memory, so SQLite writes changed pages into the file before any commit. The last line makes
  // the shell's child process kill the shell, which therefore never rolls back and leaves the
  // journal behind.
  shell.write("PRAGMA cache_size = 2;\n"
              "BEGIN;\n"
              "CREATE TABLE filler (x);\n"
              "INSERT INTO filler SELECT randomblob(4000) FROM (WITH RECURSIVE c(i) AS "
              "(SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 300) SELECT i FROM c);\n"
              "UPDATE project_metadata SET value = 'torn';\n"
              ".system kill -9 $PPID\n");
  shell.closeWriteChannel();
  ASSERT_TRUE(shell.waitForFinished());
  ASSERT_TRUE(exists(package.databaseFile() + "-journal"));
  // Rolling back a hot journal means writing to the file, which a read-only connection cannot do.
  // The open must therefore find the version, and with it the need for a backup, in another way.
  ASSERT_FALSE(readProjectDatabaseSchemaVersion(package.databaseFile())) << "the read-only read must fail here";

  blockingWait(open(package)->close());
  const QStringList made = backups(package);
  ASSERT_EQ(made.size(), 1);
  const QString copy = package.backupDirectory() + "/" + made.front() + "/project.db";
  EXPECT_EQ(parseJson(readTextFile(package.backupDirectory() + "/" + made.front() + "/backup.json")).at("note"),
            "Automatic backup before database migration v61 → v62");
  EXPECT_EQ(sqliteShell(copy, "PRAGMA user_version;"), "61\n");
  // No 'torn' value and a sound file mean that the interrupted transaction was rolled back before
  // the copy was made.
  EXPECT_EQ(sqliteShell(copy, "PRAGMA integrity_check; SELECT count(*) FROM project_metadata WHERE value = 'torn';"),
            "ok\n0\n");
}

// A session killed with its edits in the log; the user then puts back their
// own older copy of `project.db`. The log is not played into it.
TEST_F(ProjectSessionManagerTest, AKilledSessionsLogBesideAnOlderFileIsSetAsideAndTheProjectOpensSound) {
  const ProjectPackage package = createPackage();
  const QString file = package.databaseFile();
  // Added before the copy is taken, so this tag is in both files and is the only one the older
  // copy has.
  sqliteShell(file, "INSERT INTO tags (id, project_id, name) VALUES ('y1', 'p1', 'yesterday');");
  const QString yesterday = m_root.path() + "/yesterday.db";
  ASSERT_TRUE(QFile::copy(file, yesterday));
  // 3000 tags of 200 characters, about 600 KB of names, make the live file much larger than the
  // older copy, so the log written next speaks of pages the copy does not have.
  sqliteShell(file, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                    "INSERT INTO tags (id, project_id, name) SELECT 't' || i, 'p1', printf('%.200c', 'x') FROM n;");
  {
    sqlite3* killed = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &killed, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // The last connection to close normally folds the log into the file and deletes it. Turning
    // that off leaves the log on disk, as a killed process would.
    sqlite3_db_config(killed, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    EXPECT_EQ(sqlite3_exec(killed, "PRAGMA journal_mode = WAL; UPDATE tags SET name = name || ' today';", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close_v2(killed);
  }
  // Kept for comparing with the log that is set aside, which must hold the same bytes.
  const QByteArray log = readTextFile(file + "-wal");
  ASSERT_FALSE(log.isEmpty());
  ASSERT_TRUE(QFile::remove(file));
  // The older copy now has the live name, with the newer file's log still beside it; that is the
  // mismatch the open has to notice.
  ASSERT_TRUE(QFile::copy(yesterday, file));

  const std::shared_ptr<ProjectSession> session = open(package);
  ASSERT_TRUE(session->setAsideLog().has_value());
  EXPECT_EQ(QFileInfo(*session->setAsideLog()).dir(), QFileInfo(file).dir());
  EXPECT_EQ(readTextFile(*session->setAsideLog()), log);
  // Listed for the workspace's notice, by what met it.
  const std::vector<sql::SetAsideLog> listed = sql::setAsideLogs(file);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed.front().path, *session->setAsideLog());
  EXPECT_EQ(listed.front().by, "open");
  EXPECT_TRUE(session->database().quickCheck());
  // One tag and not 3001: no row from the log or from the newer file came in.
  EXPECT_EQ(session->database().query("SELECT name FROM tags").size(), 1u);
  blockingWait(session->close());
  // Asked again from outside after the close, since the session's own connection could hide damage
  // that only the finished file shows.
  EXPECT_EQ(sqliteShell(file, "PRAGMA quick_check; SELECT name FROM tags;"), "ok\nyesterday\n");
}

// The app's own session killed with edits in its log, the last one torn:
// the next open plays every whole commit in, sets nothing aside, and finds
// the file alone (the log was folded before the session's connection read
// the file).
TEST_F(ProjectSessionManagerTest, AKilledSessionsOwnLogIsPlayedInAtTheNextOpen) {
  const ProjectPackage package = createPackage();
  const QString file = package.databaseFile();
  // Of the three inserts, 'typed' comes before the FOLD entry, which is not SQL, and the other two
  // after it, so 'typed on' and 'torn' are the ones written last.
  testing::runKilledSession(file, {"INSERT INTO tags (id, project_id, name) VALUES ('a', 'p1', 'typed')",
                                   "FOLD", "INSERT INTO tags (id, project_id, name) VALUES ('b', 'p1', 'typed on')",
                                   "INSERT INTO tags (id, project_id, name) VALUES ('c', 'p1', 'torn')"});
  const QString log = file + "-wal";
  // Cutting 64 bytes off the end leaves the last frame of the log incomplete. SQLite counts a
  // commit only when its frames are whole, so 'torn' is lost while 'typed on' before it stays.
  ASSERT_TRUE(QFile::resize(log, QFileInfo(log).size() - 64));

  const std::shared_ptr<ProjectSession> session = open(package);
  EXPECT_FALSE(session->setAsideLog().has_value());
  EXPECT_TRUE(sql::setAsideLogs(file).empty());
  // Two of the three tags are back, which is every commit except the cut one.
  EXPECT_EQ(session->database().query("SELECT name FROM tags ORDER BY name").size(), 2u);
  blockingWait(session->close());
  EXPECT_EQ(sqliteShell(file, "PRAGMA quick_check; SELECT name FROM tags ORDER BY name;"), "ok\ntyped\ntyped on\n");
}

}  // namespace
}  // namespace zelk
