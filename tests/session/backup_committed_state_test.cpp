#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "database/sql/sql_errors.h"
#include "project_store/persistence/project_backup_service.h"
#include "session/package_fixture.h"
#include "support/killed_session.h"
#include "support/fake_clock.h"
#include "support/no_shared_memory.h"

#include <QFile>

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace zelk {
namespace {

using testing::PackageFixture;
using testing::readTextFile;
using testing::writeTextFile;

constexpr int kRows = 6000;

void exec(sqlite3* db, const char* sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

// A database of some megabytes whose first and last rows sit pages apart.
void makeDatabase(const QString& path) {
  QFile::remove(path);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
  exec(db, "CREATE TABLE beats (id INTEGER PRIMARY KEY, text TEXT, filler BLOB)");
  exec(db, "BEGIN");
  exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
           "INSERT INTO beats SELECT i, 'gen 0', randomblob(1000) FROM n");
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// The texts of the first and the last row of a database file.
std::pair<std::string, std::string> firstAndLast(const QString& path) {
  sqlite3* db = nullptr;
  std::pair<std::string, std::string> texts;
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT text FROM beats WHERE id IN (1, 6000) ORDER BY id", -1, &statement, nullptr);
    std::string* slots[] = {&texts.first, &texts.second};
    for (std::string* slot : slots) {
      if (statement == nullptr || sqlite3_step(statement) != SQLITE_ROW) break;
      *slot = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return texts;
}

// The default file system of SQLite with one difference: the first write to
// a backup's copy of the database waits until the test lets it go. Until
// then the copy holds its read of the source, as in the middle of a long
// copy.
struct HeldCopyWrite {
  std::mutex mutex;
  std::condition_variable changed;
  bool reached = false;
  bool released = false;

  void waitForRelease() {
    std::unique_lock lock(mutex);
    reached = true;
    changed.notify_all();
    changed.wait(lock, [this] { return released; });
  }
  bool waitUntilReached() {
    std::unique_lock lock(mutex);
    // A guard against a hang, not a measure of time.
    return changed.wait_for(lock, std::chrono::seconds(120), [this] { return reached; });
  }
  void release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
};

HeldCopyWrite* g_heldCopyWrite = nullptr;
sqlite3_vfs* g_plainVfs = nullptr;

struct HoldingFile {
  sqlite3_file base;
  sqlite3_file* real;
  bool held;
};

sqlite3_file* realOf(sqlite3_file* file) { return reinterpret_cast<HoldingFile*>(file)->real; }

int holdingClose(sqlite3_file* f) { return realOf(f)->pMethods->xClose(realOf(f)); }
int holdingRead(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
  return realOf(f)->pMethods->xRead(realOf(f), out, amount, offset);
}
int holdingWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  auto* file = reinterpret_cast<HoldingFile*>(f);
  if (file->held) {
    file->held = false;
    g_heldCopyWrite->waitForRelease();
  }
  return file->real->pMethods->xWrite(file->real, data, amount, offset);
}
int holdingTruncate(sqlite3_file* f, sqlite3_int64 size) { return realOf(f)->pMethods->xTruncate(realOf(f), size); }
int holdingSync(sqlite3_file* f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); }
int holdingFileSize(sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int holdingLock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xLock(realOf(f), level); }
int holdingUnlock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); }
int holdingCheckReserved(sqlite3_file* f, int* out) {
  return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int holdingFileControl(sqlite3_file* f, int op, void* arg) {
  return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int holdingSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int holdingDeviceCharacteristics(sqlite3_file* f) {
  return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int holdingShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
}
int holdingShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void holdingShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int holdingShmUnmap(sqlite3_file* f, int deleteFlag) { return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag); }
int holdingFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
}
int holdingUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
  return realOf(f)->pMethods->xUnfetch(realOf(f), offset, page);
}

const sqlite3_io_methods kHoldingMethods = {
    3,           holdingClose,      holdingRead,          holdingWrite,         holdingTruncate,
    holdingSync, holdingFileSize,   holdingLock,          holdingUnlock,        holdingCheckReserved,
    holdingFileControl, holdingSectorSize, holdingDeviceCharacteristics, holdingShmMap, holdingShmLock,
    holdingShmBarrier,  holdingShmUnmap,   holdingFetch,  holdingUnfetch};

int holdingOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* file = reinterpret_cast<HoldingFile*>(f);
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  const QString path = name != nullptr ? QString::fromUtf8(name) : QString();
  file->held = (flags & SQLITE_OPEN_MAIN_DB) != 0 && path.contains("/backups/") && path.endsWith("/project.db");
  const int opened = g_plainVfs->xOpen(g_plainVfs, name, file->real, flags, outFlags);
  file->base.pMethods = file->real->pMethods != nullptr ? &kHoldingMethods : nullptr;
  return opened;
}
int holdingDelete(sqlite3_vfs*, const char* name, int syncDir) { return g_plainVfs->xDelete(g_plainVfs, name, syncDir); }
int holdingAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return g_plainVfs->xAccess(g_plainVfs, name, flags, out);
}
int holdingFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return g_plainVfs->xFullPathname(g_plainVfs, name, size, out);
}

// Made the default for the scope's life; connections opened before keep
// the plain one.
class HoldingVfsScope {
 public:
  explicit HoldingVfsScope(HeldCopyWrite& held) {
    g_heldCopyWrite = &held;
    g_plainVfs = sqlite3_vfs_find(nullptr);
    m_vfs = *g_plainVfs;
    m_vfs.szOsFile = static_cast<int>(sizeof(HoldingFile)) + g_plainVfs->szOsFile;
    m_vfs.zName = "holding";
    m_vfs.pNext = nullptr;
    m_vfs.xOpen = holdingOpen;
    m_vfs.xDelete = holdingDelete;
    m_vfs.xAccess = holdingAccess;
    m_vfs.xFullPathname = holdingFullPathname;
    sqlite3_vfs_register(&m_vfs, 1);
  }
  ~HoldingVfsScope() {
    sqlite3_vfs_unregister(&m_vfs);
    sqlite3_vfs_register(g_plainVfs, 1);
  }

 private:
  sqlite3_vfs m_vfs{};
};

QByteArray headerVersions(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || !file.seek(18)) return {};
  return file.read(2);
}

TEST(BackupCommittedStateTest, BackupsTakenWhileCommitsRunHoldOneCommitEach) {
  PackageFixture f;
  f.fill("old");
  makeDatabase(f.package().databaseFile());

  // Each commit writes its number to the first and the last row at once, as
  // an autosave of two beats would.
  std::atomic<bool> stop{false};
  std::atomic<int> commits{0};
  // The app's own connection, with its own busy timeout: a writer that
  // waited longer would hide a copy that holds commits up.
  std::atomic<int> failedCommits{0};
  std::thread writer([&] {
    std::unique_ptr<ProjectDatabase> db = ProjectDatabaseService().open(f.package().databaseFile());
    for (int generation = 1; !stop; ++generation) {
      const QString text = QString("gen %1").arg(generation);
      try {
        db->transaction([&] { db->execute("UPDATE beats SET text = ? WHERE id IN (1, 6000)", {text}); });
        ++commits;
      } catch (const sql::SqliteException&) {
        ++failedCommits;
      }
    }
    db->close();
  });
  while (commits < 3) std::this_thread::yield();

  testing::FakeClock clock;
  const ProjectBackupService service(clock);
  int mixed = 0;
  std::vector<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    QString folder;
    try {
      folder = service.createNow(f.package(), "manual", QString());
    } catch (...) {
      stop = true;
      writer.join();
      throw;
    }
    const auto [first, last] = firstAndLast(folder + "/project.db");
    if (first.empty() || first != last) ++mixed;
    seen.push_back(first + " / " + last);
  }
  stop = true;
  writer.join();
  EXPECT_EQ(mixed, 0) << ::testing::PrintToString(seen);
  EXPECT_GT(commits, 3);
  EXPECT_EQ(failedCommits, 0);
}

// The project's own connection, with its own busy timeout, commits while a
// backup's copy is in the middle of its read: the commit is stored at once
// instead of waiting out the copy (and failing as "database is locked"
// past the timeout), and the copy holds the state it began with.
TEST(BackupCommittedStateTest, AnEditCommittedWhileABackupCopiesTheDatabaseIsStoredAndLeftOutOfIt) {
  PackageFixture f;
  f.fill("old");
  makeDatabase(f.package().databaseFile());
  std::unique_ptr<ProjectDatabase> database = ProjectDatabaseService().open(f.package().databaseFile());

  HeldCopyWrite held;
  QString folder;
  std::exception_ptr backupFailure;
  std::thread backup;
  {
    HoldingVfsScope holding(held);
    testing::FakeClock clock;
    const ProjectBackupService service(clock);
    backup = std::thread([&] {
      try {
        folder = service.createNow(f.package(), "manual", QString());
      } catch (...) {
        backupFailure = std::current_exception();
      }
    });
    ASSERT_TRUE(held.waitUntilReached());
    try {
      database->transaction([&] {
        database->execute("UPDATE beats SET text = 'gen 1' WHERE id IN (1, 6000)");
      });
    } catch (const sql::SqliteException& error) {
      ADD_FAILURE() << "the edit was not stored: " << error.toString().toStdString();
    }
    held.release();
    backup.join();
  }
  ASSERT_FALSE(backupFailure);
  EXPECT_EQ(firstAndLast(folder + "/project.db"), std::make_pair(std::string("gen 0"), std::string("gen 0")));
  database->close();
  EXPECT_EQ(firstAndLast(f.package().databaseFile()), std::make_pair(std::string("gen 1"), std::string("gen 1")));

  // The copy is a database of its own: reading it leaves nothing beside it,
  // and after the live database is closed, it stands alone too, with only
  // the record of its last session beside it.
  EXPECT_EQ(headerVersions(folder + "/project.db"), QByteArray("\x01\x01", 2));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"backup.json", "project.db", "project.json"}));
  EXPECT_EQ(QDir(f.package().databaseDirectory()).entryList(QDir::Files),
            QStringList({"project.db", "project.db.log-owner"}));
}

TEST(BackupCommittedStateTest, ARestoreRefusesABackupWhoseDatabaseSqliteCannotRead) {
  PackageFixture f;
  f.fill("old");
  makeDatabase(f.package().databaseFile());
  testing::FakeClock clock;
  const ProjectBackupService service(clock);
  const QString folder = service.createNow(f.package(), "manual", QString());
  // Cut short, and recorded as written: the digest alone would pass it.
  const QString copy = folder + "/project.db";
  const QByteArray whole = readTextFile(copy);
  const QByteArray cut = whole.left(whole.size() / 2);
  writeTextFile(copy, cut);
  QByteArray metadata = readTextFile(folder + "/backup.json");
  writeTextFile(folder + "/backup.json", metadata.replace(sha256Hex(whole).toUtf8(), sha256Hex(cut).toUtf8()));
  f.fill("live");
  const QByteArray live = readTextFile(f.package().databaseFile());

  try {
    service.restoreNow(folder, f.package());
    FAIL() << "restored a damaged database";
  } catch (const BackupIntegrityException& error) {
    EXPECT_EQ(error.toString(), QString("BackupIntegrityException: Backup database is damaged"));
  }
  EXPECT_EQ(readTextFile(f.package().databaseFile()), live);
}

// A killed session's project on a file system that maps no shared memory:
// its last commits are only in the log it left. A backup holds them, and
// restoring that backup brings them back, as opening the project would.
TEST(BackupCommittedStateTest, WithoutSharedMemoryABackupAndItsRestoreHoldTheCommitsOnlyInTheLog) {
  PackageFixture f;
  f.fill("old");
  const QString live = f.package().databaseFile();
  makeDatabase(live);
  testing::runKilledSession(live, {"UPDATE beats SET text = 'in the log' WHERE id IN (1, 6000)"});
  ASSERT_GT(QFileInfo(live + "-wal").size(), 0);
  const testing::NoSharedMemory noSharedMemory;
  testing::FakeClock clock;
  const ProjectBackupService service(clock);

  const QString folder = service.createNow(f.package(), "manual", QString());
  EXPECT_EQ(firstAndLast(folder + "/project.db"), std::make_pair(std::string("in the log"), std::string("in the log")));

  sqlite3* editor = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(live).constData(), &editor), SQLITE_OK);
  exec(editor, "UPDATE beats SET text = 'later' WHERE id IN (1, 6000)");
  sqlite3_close(editor);
  service.restoreNow(folder, f.package());
  EXPECT_EQ(firstAndLast(live), std::make_pair(std::string("in the log"), std::string("in the log")));
  // No log is left beside the file; the record of who owned one stays.
  EXPECT_EQ(QDir(f.package().databaseDirectory()).entryList(QDir::Files),
            QStringList({"project.db", "project.db.log-owner"}));
}

}  // namespace
}  // namespace zelk
