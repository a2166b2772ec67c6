#include "support/killed_session.h"

#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "database/sql/log_flusher.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace zelk::testing {

namespace {

// Another program's connections, each in a read transaction.
struct Readers {
  std::map<QString, sqlite3*> open;
  ~Readers() {
    for (const auto& [name, handle] : open) sqlite3_close(handle);
  }
};

void runStatements(sql::Database& database, const QStringList& statements) {
  Readers readers;
  for (const QString& statement : statements) {
    if (statement.startsWith(QStringLiteral("READ "))) {
      sqlite3* handle = nullptr;
      ASSERT_EQ(sqlite3_open(QFile::encodeName(database.path()).constData(), &handle), SQLITE_OK);
      sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      ASSERT_EQ(sqlite3_exec(handle, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr), SQLITE_OK);
      readers.open[statement.mid(5)] = handle;
    } else if (statement.startsWith(QStringLiteral("DONE "))) {
      const auto found = readers.open.find(statement.mid(5));
      ASSERT_NE(found, readers.open.end()) << statement.toStdString();
      sqlite3_exec(found->second, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(found->second);
      readers.open.erase(found);
    } else if (statement == QStringLiteral("FOLD")) {
      database.foldLogNow();
    } else if (statement.startsWith(QStringLiteral("IMMUTABLE "))) {
      ASSERT_TRUE(setImmutable(statement.mid(10), true)) << statement.toStdString();
    } else if (statement.startsWith(QStringLiteral("COPY "))) {
      const QString target = statement.mid(5);
      // Another program: a copy in this process would drop its locks.
      ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {database.path(), target}), 0) << target.toStdString();
    } else {
      database.execute(statement);
    }
  }
}

}  // namespace

void runKilledSession(const QString& file, const QStringList& statements, const std::function<void()>& afterClose) {
  std::map<QString, QByteArray> left;
  {
    const std::unique_ptr<ProjectDatabase> database = ProjectDatabaseService().open(file);
    database->setIdleLogFoldDelay(std::chrono::hours(1));
    runStatements(*database, statements);
    // Once the last commit is on the disk, with the record its flush writes
    // first. Nothing folds meanwhile, so these are the bytes a kill leaves.
    sql::LogFlusher::waitForFlushOf(file);
    for (const QString& name : {file, file + QStringLiteral("-wal"), file + QStringLiteral(".log-owner")}) {
      if (QFileInfo(name).isFile()) left[name] = bytesOrNothing(name);
    }
    database->close();
  }
  if (afterClose) afterClose();
  for (const QString& name : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm"),
                              file + QStringLiteral(".log-owner")}) {
    if (QFileInfo(name).isFile()) QFile::remove(name);
  }
  for (const auto& [name, bytes] : left) {
    QFile written(name);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly) && written.write(bytes) == bytes.size()) << name.toStdString();
  }
}

void runClosedSession(const QString& file, const QStringList& statements) {
  const std::unique_ptr<ProjectDatabase> database = ProjectDatabaseService().open(file);
  runStatements(*database, statements);
  database->close();
}

bool setImmutable(const QString& path, bool immutable) {
  return QProcess::execute(QStringLiteral("chattr"), {immutable ? QStringLiteral("+i") : QStringLiteral("-i"), path}) == 0;
}

void copyOverInPlace(const QString& source, const QString& target) {
  const QByteArray bytes = bytesOrNothing(source);
  QFile written(target);
  ASSERT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Truncate) && written.write(bytes) == bytes.size())
      << target.toStdString();
}

QByteArray bytesOrNothing(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace zelk::testing
