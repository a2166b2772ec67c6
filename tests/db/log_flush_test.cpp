// A commit of the project's connection returns once its pages are in the
// log; the log reaches the disk on a thread of its own, and whatever must
// know a commit survives a power cut (the save status, a close, a copy, a
// forced end) waits for that, in order. The flushes of the real C library
// are counted and held per file by the test program's own stand-ins
// (support/sync_probe.h), as a slow or broken disk would hold them.
#include "core/errors.h"
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "database/sql/commit_wait.h"
#include "database/sql/database_copy.h"
#include "database/sql/log_flusher.h"
#include "support/async/blocking_wait.h"
#include "support/async/wait_until.h"
#include "support/sqlite_shell.h"
#include "support/sync_probe.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace zelk {
namespace {

using namespace std::chrono_literals;
using testing::blockingWait;
using testing::sqliteShell;
using testing::LateRelease;
using testing::SyncProbe;

QCoro::Task<void> recordWhenDurable(ProjectDatabase* database, std::vector<QString>* resumed, QString name) {
  co_await sql::writesDurable(*database);
  resumed->push_back(name);
}

class LogFlushTest : public ::testing::Test {
 protected:
  void SetUp() override {
    createProjectDatabase(m_file);
    m_database = ProjectDatabaseService().open(m_file);
    ASSERT_TRUE(m_database->usesWriteAheadLog());
    // Only the folds a test asks for.
    m_database->setIdleLogFoldDelay(std::chrono::hours(1));
  }
  void insertTag(const QString& name) {
    m_database->execute(QStringLiteral("INSERT INTO tags (id, project_id, name) VALUES (?, 'p1', ?)"), {name, name});
  }
  QString tags() { return sqliteShell(m_file, QStringLiteral("SELECT name FROM tags ORDER BY name")); }

 public:
  // Also for the cases' own steps.
  QTemporaryDir m_folder;
  QString m_file = m_folder.filePath(QStringLiteral("database/project.db"));
  std::unique_ptr<ProjectDatabase> m_database;
};

// However the log was last left (just opened, folded by a quiet pause,
// folded by a save), a commit flushes nothing on its own thread.
TEST_F(LogFlushTest, NoCommitFlushesOnTheCommittingThread) {
  const struct Case {
    const char* before;
    std::function<void(ProjectDatabase&)> leave;
  } cases[] = {
      {"just opened", [](ProjectDatabase&) {}},
      {"after a quiet pause's fold",
       [](ProjectDatabase& database) {
         database.setIdleLogFoldDelay(20ms);
         database.execute(QStringLiteral("INSERT INTO tags (id, project_id, name) VALUES ('fold', 'p1', 'fold')"));
         const int folds = database.idleLogFolds();
         ASSERT_TRUE(testing::waitUntil([&] { return database.idleLogFolds() > folds; }));
         database.setIdleLogFoldDelay(std::chrono::hours(1));
       }},
      {"after a save's fold",
       [](ProjectDatabase& database) {
         blockingWait(database.checkpointWal(ProjectDatabase::Checkpoint::Truncate));
       }},
      {"after a backup's fold",
       [](ProjectDatabase& database) { blockingWait(database.checkpointWal(ProjectDatabase::Checkpoint::Full)); }},
  };
  const int logFlushes = SyncProbe::flushesOf(QStringLiteral("project.db-wal"));
  int tag = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    c.leave(*m_database);
    const int flushes = SyncProbe::flushesOnThisThread();
    for (int i = 0; i < 3; ++i) insertTag(QStringLiteral("tag%1").arg(tag++));
    EXPECT_EQ(SyncProbe::flushesOnThisThread(), flushes);
  }
  // The flusher's thread made them.
  blockingWait(sql::writesCommitted(*m_database));
  EXPECT_GT(SyncProbe::flushesOf(QStringLiteral("project.db-wal")), logFlushes);
  EXPECT_EQ(m_database->query(QStringLiteral("SELECT count(*) FROM tags")).front().at(0), sql::SqlValue(13LL));
}

// Each of these must not be done before the commit made ahead of it is on
// the disk: it is done only after the held flush was let go.
TEST_F(LogFlushTest, WhatWaitsForTheDiskIsDoneOnlyOnceTheFlushReturned) {
  const struct Case {
    const char* what;
    std::function<void(LogFlushTest&)> run;
  } cases[] = {
      {"the save status's wait", [](LogFlushTest& test) { blockingWait(sql::writesCommitted(*test.m_database)); }},
      {"a close", [](LogFlushTest& test) { test.m_database->close(); }},
      {"a copy",
       [](LogFlushTest& test) {
         // On a worker, as backups and exports copy.
         std::thread copy([&] { sql::copyDatabaseFile(test.m_file, test.m_folder.filePath(QStringLiteral("copy.db"))); });
         copy.join();
       }},
      {"a forced end", [](LogFlushTest&) { sql::LogFlusher::waitForEveryFlush(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (m_database->isClosed()) m_database = ProjectDatabaseService().open(m_file);
    m_database->setIdleLogFoldDelay(std::chrono::hours(1));
    SyncProbe::Hold hold(QStringLiteral("project.db-wal"));
    const LateRelease release(hold);
    insertTag(QString::fromUtf8(c.what));
    EXPECT_FALSE(release.released()) << "the commit waited for its flush";
    c.run(*this);
    EXPECT_TRUE(release.released());
  }
  m_database->close();
  EXPECT_EQ(tags(), QStringLiteral("a close\na copy\na forced end\nthe save status's wait\n"));
}

// Awaiters resume in the order of the commits they wait for, also one that
// begins to wait when its commit is on the disk already.
TEST_F(LogFlushTest, DurabilityWaitersResumeInTheOrderTheyBeganToWait) {
  std::vector<QString> resumed;
  const auto await = [&](QString name) { return recordWhenDurable(m_database.get(), &resumed, std::move(name)); };
  std::vector<QCoro::Task<void>> waits;
  {
    SyncProbe::Hold hold(QStringLiteral("project.db-wal"));
    const LateRelease release(hold, 100ms);
    for (const char* name : {"first", "second", "third"}) {
      insertTag(QString::fromUtf8(name));
      waits.push_back(await(QString::fromUtf8(name)));
    }
    EXPECT_FALSE(release.released());
    EXPECT_TRUE(resumed.empty());
  }
  // The flush has returned; its news has not reached this thread yet.
  waits.push_back(await(QStringLiteral("late")));
  for (QCoro::Task<void>& wait : waits) blockingWait(std::move(wait));
  EXPECT_EQ(resumed, (std::vector<QString>{"first", "second", "third", "late"}));
}

// A refused flush is no saved commit: its waiter fails, and so does every
// later one, as the disk may have dropped what it could not write. The
// commits themselves stand.
TEST_F(LogFlushTest, AFailedFlushFailsEveryLaterWaitForTheDisk) {
  {
    const SyncProbe::Failure failing(QStringLiteral("project.db-wal"));
    insertTag(QStringLiteral("refused"));
    EXPECT_THROW(blockingWait(sql::writesCommitted(*m_database)), FileSystemException);
  }
  insertTag(QStringLiteral("after"));
  EXPECT_THROW(blockingWait(sql::writesCommitted(*m_database)), FileSystemException);
  EXPECT_THROW(blockingWait(sql::writesDurable(*m_database)), FileSystemException);
  EXPECT_FALSE(sql::LogFlusher::waitForFlushOf(m_file));
  m_database->close();
  EXPECT_EQ(tags(), QStringLiteral("after\nrefused\n"));
}

// A process killed once the wait for the disk is over keeps the commit.
TEST_F(LogFlushTest, ACommitWaitedForSurvivesAKillOfItsProcess) {
  m_database->close();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // No event loop here: the blocking wait, as a forced end waits.
    auto database = ProjectDatabaseService().open(m_file);
    database->execute(QStringLiteral("INSERT INTO tags (id, project_id, name) VALUES ('k', 'p1', 'kept')"));
    const char done = sql::LogFlusher::waitForFlushOf(m_file) ? 'y' : 'n';
    [[maybe_unused]] const ssize_t written = ::write(ready[1], &done, 1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char done = 0;
  EXPECT_EQ(::read(ready[0], &done, 1), 1);
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(done, 'y');
  EXPECT_EQ(tags(), QStringLiteral("kept\n"));
}

}  // namespace
}  // namespace zelk
