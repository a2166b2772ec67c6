#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "project_store/persistence/project_backup_service.h"
#include "session/package_fixture.h"
#include "support/fake_clock.h"

#include <QFile>

#include <atomic>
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

TEST(BackupCommittedStateTest, BackupsTakenWhileCommitsRunHoldOneCommitEach) {
  PackageFixture f;
  f.fill("old");
  makeDatabase(f.package().databaseFile());

  // Each commit writes its number to the first and the last row at once, as
  // an autosave of two beats would.
  std::atomic<bool> stop{false};
  std::atomic<int> commits{0};
  std::thread writer([&] {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(f.package().databaseFile()).constData(), &db);
    sqlite3_busy_timeout(db, 10000);
    sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "UPDATE beats SET text = ? WHERE id IN (1, 6000)", -1, &statement, nullptr);
    for (int generation = 1; !stop; ++generation) {
      const std::string text = "gen " + std::to_string(generation);
      sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      sqlite3_bind_text(statement, 1, text.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(statement);
      sqlite3_reset(statement);
      if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) ++commits;
      else sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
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

}  // namespace
}  // namespace zelk
