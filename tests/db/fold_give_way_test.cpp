// The app's own fold writes into the log (the next token, the log's next
// round) while the owner's transactions begin deferred: a fold landing
// between an owner's read and its write would make that write fail. The
// fold gives way to an open transaction, and a transaction begun while a
// fold writes waits for that write; whichever way the owner's write began,
// it never fails, and the fold still leaves the last commit in the file.
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "database/sql/fold_gate.h"
#include "database/sql/fold_gate_pass.h"
#include "database/sql/idle_log_fold.h"
#include "database/sql/transaction.h"
#include "features/story/data/story_repository_impl.h"
#include "project_store/persistence/database_transaction_coordinator.h"
#include "support/async/blocking_wait.h"
#include "support/fake_clock.h"
#include "support/fold_write_hold.h"
#include "support/sqlite_shell.h"
#include "support/sync_probe.h"

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <random>
#include <thread>

namespace zelk {
namespace {

using namespace std::chrono_literals;
using testing::sqliteShell;

void foldOnAnotherThread(sql::Database& database) {
  const std::shared_ptr<sql::IdleLogFold> fold = database.logFold();
  ASSERT_NE(fold, nullptr);
  std::thread([fold] { fold->foldNow(); }).join();
}

void insertTag(sql::Database& database, const QString& id) {
  database.execute(QStringLiteral("INSERT INTO tags (id, project_id, name) VALUES (?, 'p1', ?)"), {id, id});
}

QCoro::Task<void> insertTagAsCommand(sql::Database* database, QString id) {
  insertTag(*database, id);
  co_return;
}

// An edit that waits for the gate as a coroutine, then writes at once.
QCoro::Task<void> passThenInsertTag(sql::Database* database, QString id) {
  const sql::FoldGate::Pass passed = co_await sql::passFoldGate(*database);
  insertTag(*database, id);
}

// Another program reading: its snapshot keeps a fold from being whole.
class SnapshotReader {
 public:
  explicit SnapshotReader(const QString& file) {
    EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &m_handle, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(m_handle, "BEGIN; SELECT count(*) FROM tags;", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~SnapshotReader() { end(); }
  SnapshotReader(const SnapshotReader&) = delete;
  SnapshotReader& operator=(const SnapshotReader&) = delete;
  void end() {
    if (m_handle == nullptr) return;
    sqlite3_exec(m_handle, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_handle);
    m_handle = nullptr;
  }

 private:
  sqlite3* m_handle = nullptr;
};

class FoldGiveWayTest : public ::testing::Test {
 protected:
  std::unique_ptr<ProjectDatabase> openQuiet() {
    createProjectDatabase(file());
    auto database = m_service.open(file());
    EXPECT_TRUE(database->usesWriteAheadLog());
    // Only the folds a test asks for.
    database->setIdleLogFoldDelay(std::chrono::hours(1));
    return database;
  }
  QString file() const { return m_folder.path() + QStringLiteral("/database/project.db"); }
  // The tags the file alone holds, without its log.
  QString tagsInTheFileAlone() {
    const QString alone = m_folder.path() + QStringLiteral("/alone.db");
    QFile::remove(alone);
    EXPECT_TRUE(QFile::copy(file(), alone));
    return sqliteShell(alone, QStringLiteral("SELECT name FROM tags ORDER BY name")).trimmed();
  }

  QTemporaryDir m_folder;
  ProjectDatabaseService m_service;
};

// One commit, then a transaction that reads, meets the fold and writes:
// the fold's write due first is the next token, or, once that is in, the
// log's next round.
TEST_F(FoldGiveWayTest, AFoldBetweenAnOwnersReadAndItsWriteNeverFailsTheWrite) {
  enum class FoldWrites { nextToken, nextRound };
  const struct {
    const char* name;
    sql::Transaction::Kind kind;
    FoldWrites writes;
  } cases[] = {
      {"a scope, the fold writing the next token", sql::Transaction::Kind::Immediate, FoldWrites::nextToken},
      {"a scope, the fold beginning the next round", sql::Transaction::Kind::Immediate, FoldWrites::nextRound},
      {"a scope held across waits, the next token", sql::Transaction::Kind::HeldAcrossWaits, FoldWrites::nextToken},
      {"a scope held across waits, the next round", sql::Transaction::Kind::HeldAcrossWaits, FoldWrites::nextRound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(file());
    auto database = openQuiet();
    insertTag(*database, QStringLiteral("before"));
    if (c.writes == FoldWrites::nextRound) {
      // The token goes in, but a reader keeps the fold from being whole.
      SnapshotReader reader(file());
      insertTag(*database, QStringLiteral("read past"));
      foldOnAnotherThread(*database);
    }
    {
      sql::Transaction scope(*database, c.kind);
      const sql::HeldTransactionEntry inside = database->enterHeldTransaction();
      EXPECT_FALSE(database->query(QStringLiteral("SELECT count(*) FROM tags")).empty());
      foldOnAnotherThread(*database);
      EXPECT_NO_THROW(insertTag(*database, QStringLiteral("inside")));
      EXPECT_NO_THROW(scope.commit());
    }
    // Given way, not given up: the next fold leaves it all in the file.
    foldOnAnotherThread(*database);
    const QString expected = c.writes == FoldWrites::nextRound ? QStringLiteral("before\ninside\nread past")
                                                                : QStringLiteral("before\ninside");
    EXPECT_EQ(tagsInTheFileAlone(), expected);
    database->close();
  }
}

// A transaction that begins while a fold is inside its write: had it read
// meanwhile, the fold's commit would come after its snapshot.
TEST_F(FoldGiveWayTest, ATransactionBegunWhileTheFoldWritesWaitsForThatWrite) {
  auto database = openQuiet();
  insertTag(*database, QStringLiteral("before"));
  std::promise<void> foldInside;
  std::promise<void> ownerRead;
  std::shared_future<void> ownerHasRead = ownerRead.get_future().share();
  bool first = true;
  database->foldGate().setBeforeFoldCommit([&] {
    if (!std::exchange(first, false)) return;
    foldInside.set_value();
    // The owner cannot read before this write ends; the bound keeps the
    // fold from waiting for it for ever.
    ownerHasRead.wait_for(300ms);
  });
  const std::shared_ptr<sql::IdleLogFold> fold = database->logFold();
  std::thread folding([fold] { fold->foldNow(); });
  foldInside.get_future().wait();
  try {
    sql::Transaction scope(*database);
    database->query(QStringLiteral("SELECT count(*) FROM tags"));
    ownerRead.set_value();
    insertTag(*database, QStringLiteral("inside"));
    scope.commit();
  } catch (const std::exception& error) {
    ADD_FAILURE() << error.what();
  }
  folding.join();
  database->foldGate().setBeforeFoldCommit({});
  foldOnAnotherThread(*database);
  EXPECT_EQ(tagsInTheFileAlone(), QStringLiteral("before\ninside"));
  database->close();
}

// A slow disk under the fold's write that begins the log's next round (its
// first write into the round flushes the round's header): a write of the
// owner begun meanwhile goes into the round only once that header is on the
// disk. Before it, the disk may take the owner's frames and not the header,
// and the old header then vouches for the old round's first frames.
TEST_F(FoldGiveWayTest, AnOwnersWriteBesideTheFoldsNextRoundWaitsForTheRoundsHeader) {
  auto database = openQuiet();
  insertTag(*database, QStringLiteral("before"));
  std::promise<void> roundWriting;
  std::promise<void> diskSlowed;
  std::shared_future<void> slowed = diskSlowed.get_future().share();
  int foldWrites = 0;
  // The fold's writes: the next token, then the next round.
  database->foldGate().setBeforeFoldCommit([&] {
    if (++foldWrites != 2) return;
    roundWriting.set_value();
    slowed.wait_for(2s);
  });
  const std::shared_ptr<sql::IdleLogFold> fold = database->logFold();
  std::thread folding([fold] { fold->foldNow(); });
  roundWriting.get_future().wait();
  {
    testing::SyncProbe::Hold slowDisk(QStringLiteral("project.db-wal"));
    const int logFlushes = testing::SyncProbe::flushesOf(QStringLiteral("project.db-wal"));
    const testing::LateRelease late(slowDisk);
    diskSlowed.set_value();
    EXPECT_NO_THROW(insertTag(*database, QStringLiteral("beside")));
    EXPECT_TRUE(late.released()) << "the owner's write went into the next round before its header was on the disk";
    folding.join();
    EXPECT_GT(testing::SyncProbe::flushesOf(QStringLiteral("project.db-wal")), logFlushes);
  }
  EXPECT_EQ(foldWrites, 2);
  database->foldGate().setBeforeFoldCommit({});
  foldOnAnotherThread(*database);
  EXPECT_EQ(tagsInTheFileAlone(), QStringLiteral("before\nbeside"));
  database->close();
}

// A command's transaction, or a scene's draft saved as its text is typed,
// begun while the fold's write that begins the log's next round waits on
// the disk for the round's header: the write waits as a coroutine does,
// and the window's thread goes on turning.
TEST_F(FoldGiveWayTest, AnEditBesideTheFoldsNextRoundWaitsWithoutHoldingItsThread) {
  enum class Edit { command, sceneDraft };
  const struct {
    const char* name;
    Edit edit;
  } cases[] = {{"a command", Edit::command}, {"a scene's draft", Edit::sceneDraft}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(file());
    auto database = openQuiet();
    insertTag(*database, QStringLiteral("before"));
    database->execute(QStringLiteral("INSERT INTO stories (asset_id, project_id, title, synopsis, genre) "
                                     "VALUES ('s1', 'p1', 'Senja', '', '')"));
    database->execute(QStringLiteral("INSERT INTO story_chapters (id, story_id, title, chapter_number, sort_order) "
                                     "VALUES ('c1', 's1', 'Satu', 1, 0)"));
    database->execute(QStringLiteral("INSERT INTO story_scenes (id, story_id, chapter_id, title, scene_number, "
                                     "sort_order, created_at, updated_at) VALUES ('sc1', 's1', 'c1', 'Pagi', 1, 0, 0, 0)"));
    std::promise<void> roundWriting;
    std::promise<void> diskDone;
    std::shared_future<void> done = diskDone.get_future().share();
    std::atomic<bool> foldInside{false};
    int foldWrites = 0;
    database->foldGate().setBeforeFoldCommit([&] {
      if (++foldWrites != 2) return;
      foldInside = true;
      roundWriting.set_value();
      done.wait_for(10s);
      foldInside = false;
    });
    const std::shared_ptr<sql::IdleLogFold> fold = database->logFold();
    std::thread folding([fold] { fold->foldNow(); });
    roundWriting.get_future().wait();
    DatabaseTransactionCoordinator commands(*database);
    testing::FakeClock clock;
    StoryRepositoryImpl story(*database, QStringLiteral("p1"), clock);
    QCoro::Task<void> edit =
        c.edit == Edit::command
            ? commands.run([raw = database.get()] { return insertTagAsCommand(raw, QStringLiteral("edit")); })
            : story.storeSceneDraft(QStringLiteral("sc1"), QStringLiteral("Kabut turun"));
    EXPECT_TRUE(foldInside) << "the edit held its thread until the fold's write ended";
    diskDone.set_value();
    EXPECT_NO_THROW(testing::blockingWait(std::move(edit)));
    folding.join();
    EXPECT_EQ(foldWrites, 2);
    database->foldGate().setBeforeFoldCommit({});
    foldOnAnotherThread(*database);
    if (c.edit == Edit::command) {
      EXPECT_EQ(tagsInTheFileAlone(), QStringLiteral("before\nedit"));
    } else {
      EXPECT_EQ(story.getSceneDraft(QStringLiteral("sc1")), QStringLiteral("Kabut turun"));
    }
    database->close();
  }
}

// The hold the feature tests use for a fold's write on a slow disk: a
// command begun under it waits without holding its thread and lands once the
// write has ended.
TEST_F(FoldGiveWayTest, AHeldFoldWriteKeepsTheOwnerOutUntilItEnds) {
  auto database = openQuiet();
  insertTag(*database, QStringLiteral("before"));
  DatabaseTransactionCoordinator commands(*database);
  testing::FoldWriteHold fold(*database);
  QCoro::Task<void> edit = commands.run([raw = database.get()] { return insertTagAsCommand(raw, QStringLiteral("edit")); });
  EXPECT_TRUE(fold.holding()) << "the command held its thread until the fold's write ended";
  EXPECT_EQ(database->query(QStringLiteral("SELECT count(*) FROM tags")).at(0).at(0), sql::SqlValue(1LL));
  fold.release();
  EXPECT_NO_THROW(testing::blockingWait(std::move(edit)));
  EXPECT_EQ(database->query(QStringLiteral("SELECT count(*) FROM tags")).at(0).at(0), sql::SqlValue(2LL));
  database->close();
}

// The fold's write ends and hands the waiting edit its pass, which reaches
// it a turn of the event loop later: an edit begun in between lands after
// the one that waited, never before it.
TEST_F(FoldGiveWayTest, AnEditBegunAsTheGateOpensLandsAfterTheOneThatWaited) {
  auto database = openQuiet();
  QCoro::Task<void> first;
  {
    testing::FoldWriteHold fold(*database);
    first = passThenInsertTag(database.get(), QStringLiteral("first"));
    fold.release();
  }
  QCoro::Task<void> second = passThenInsertTag(database.get(), QStringLiteral("second"));
  QCoro::Task<void> third = passThenInsertTag(database.get(), QStringLiteral("third"));
  testing::blockingWait(std::move(first));
  testing::blockingWait(std::move(second));
  testing::blockingWait(std::move(third));
  EXPECT_EQ(database->query(QStringLiteral("SELECT group_concat(name, ' ') FROM (SELECT name FROM tags ORDER BY rowid)"))
                .at(0)
                .at(0),
            sql::SqlValue(QStringLiteral("first second third")));
  // Once the passes on their way have arrived, one is given at once again.
  QCoro::Task<void> fourth = passThenInsertTag(database.get(), QStringLiteral("fourth"));
  EXPECT_EQ(database->query(QStringLiteral("SELECT count(*) FROM tags WHERE name = 'fourth'")).at(0).at(0),
            sql::SqlValue(1LL));
  testing::blockingWait(std::move(fourth));
  database->close();
}

// The fold left the whole log in the file, but its write that begins the
// log's next round gave way to a transaction of the owner's that only read.
// The next edit waits, as a coroutine, for the fold's thread to begin the
// round: the round's header is not flushed on the edit's thread. A fold
// that can no longer run keeps no edit waiting.
TEST_F(FoldGiveWayTest, AnEditAfterTheRoundGaveWayLeavesTheRoundsHeaderToTheFold) {
  const struct {
    const char* name;
    bool foldStopped;
  } cases[] = {{"the fold running", false}, {"the fold stopped", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(file());
    auto database = openQuiet();
    insertTag(*database, QStringLiteral("before"));
    {
      // The token goes in, but a reader keeps the fold from being whole.
      SnapshotReader reader(file());
      insertTag(*database, QStringLiteral("read past"));
      foldOnAnotherThread(*database);
    }
    {
      sql::Transaction scope(*database, sql::Transaction::Kind::HeldAcrossWaits);
      const sql::HeldTransactionEntry inside = database->enterHeldTransaction();
      EXPECT_FALSE(database->query(QStringLiteral("SELECT count(*) FROM tags")).empty());
      const int foldsBefore = database->idleLogFolds();
      foldOnAnotherThread(*database);
      ASSERT_EQ(database->idleLogFolds(), foldsBefore + 1) << "the fold did not take the whole log";
      scope.commit();
    }
    if (c.foldStopped) database->logFold()->stop();
    const int flushesBefore = testing::SyncProbe::flushesOnThisThread();
    testing::blockingWait(passThenInsertTag(database.get(), QStringLiteral("edit")));
    EXPECT_EQ(database->query(QStringLiteral("SELECT count(*) FROM tags WHERE name = 'edit'")).at(0).at(0),
              sql::SqlValue(1LL));
    if (c.foldStopped) {
      database->close();
      continue;
    }
    EXPECT_EQ(testing::SyncProbe::flushesOnThisThread(), flushesBefore)
        << "the edit began the log's next round on its own thread";
    foldOnAnotherThread(*database);
    EXPECT_EQ(tagsInTheFileAlone(), QStringLiteral("before\nedit\nread past"));
    database->close();
  }
}

// Folds due a moment after each commit, and the owner's writes at random
// moments beside them: in scopes that read first, held scopes and lone
// writes.
TEST_F(FoldGiveWayTest, WritesAtRandomMomentsAcrossFoldsNeverFail) {
  auto database = openQuiet();
  database->setIdleLogFoldDelay(1ms);
  std::mt19937 random(129);
  std::uniform_int_distribution<int> pause(0, 1500);
  std::uniform_int_distribution<int> form(0, 2);
  int failed = 0;
  QString firstFailure;
  constexpr int kWrites = 300;
  int written = 0;
  const auto writeTimes = [&](int times) {
    for (int i = 0; i < times; ++i, ++written) {
      const QString id = QStringLiteral("t%1").arg(written, 3, 10, QLatin1Char('0'));
      try {
        const int which = form(random);
        if (which == 2) {
          std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
          insertTag(*database, id);
          continue;
        }
        sql::Transaction scope(*database, which == 0 ? sql::Transaction::Kind::Immediate
                                                     : sql::Transaction::Kind::HeldAcrossWaits);
        const sql::HeldTransactionEntry inside = database->enterHeldTransaction();
        database->query(QStringLiteral("SELECT count(*) FROM tags"));
        std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
        insertTag(*database, id);
        scope.commit();
      } catch (const std::exception& error) {
        if (failed++ == 0) firstFailure = QString::fromUtf8(error.what());
      }
    }
  };
  writeTimes(kWrites);
  // Beside a disk busy with another program's flushes, each fold can give
  // way to the next write until the writes end: then they go on after the
  // first fold that ran whole.
  if (database->idleLogFolds() == 0) {
    for (int waited = 0; database->idleLogFolds() == 0 && waited < 3000; ++waited) std::this_thread::sleep_for(10ms);
    writeTimes(kWrites / 4);
  }
  EXPECT_EQ(failed, 0) << firstFailure.toStdString();
  EXPECT_GT(database->idleLogFolds(), 0);
  database->close();
  EXPECT_EQ(sqliteShell(file(), QStringLiteral("SELECT count(*) FROM tags")).trimmed(), QString::number(written));
}

}  // namespace
}  // namespace zelk
