/*
 * Moves whole project packages between real temporary folders and checks what is left on disk and
 * in the registry after success, refusal, failure or a kill. A move runs from the relocation
 * service, which knows the registry, through the move service to an object of file operations; the
 * tests steer it by scripting that object or by giving a mover of their own another one. The
 * fixture's registry shares the scripted object, and its load also finishes or clears interrupted
 * moves, so reading an entry can itself change the disk. Tests that repeat a scenario in one
 * fixture must therefore wipe both folders and reset the script between rounds.
 */
#include "move_fixture.h"
#include "database/project/project_database.h"
#include "database/sql/database_log.h"
#include "platform/fsync_recorder.h"
#include "support/killed_session.h"
#include "support/thrown.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <functional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>

namespace zelk::testing {
namespace {

void expectWholePackage(const QString& folder, const QString& id) {
  // The manifest is compared byte for byte, so a move that rewrites it, even with equal meaning,
  // fails.
  EXPECT_EQ(readTextFile(folder + "/manifest/project.json"), MoveTest::manifestText(id));
  EXPECT_EQ(readTextFile(folder + "/database/project.db"), "database-bytes");
  EXPECT_EQ(readTextFile(folder + "/assets/images/a.png"), "12345");
  EXPECT_EQ(readTextFile(folder + "/.hidden"), "hi");
  // The folder is empty, so a copy that creates folders only on the way to files would lose it.
  EXPECT_TRUE(QFileInfo(folder + "/cache").isDir());
}

// The marker is gone again once a move has ended, so the only way to see its text is to look in
// while the move runs. This class reads it just before the package folder is renamed.
class RecordingOperations final : public MoveFileOperations {
 public:
  void rename(const QString& from, const QString& to) const override {
    // The suffix singles out the package folder itself, so a rename of some other file cannot
    // overwrite what was seen.
    if (from.endsWith(".zelkproject")) seen = readTextFile(from + "/move-pending.marker");
    MoveFileOperations::rename(from, to);
  }
  // Mutable because the overridden rename is const.
  mutable QByteArray seen;
};

TEST_F(MoveTest, MoveOnOneVolumeRenamesTheFolderAndSwitchesTheEntry) {
  addRegistered();
  addRegistered("p2");
  RecordingOperations recording;
  // Only this mover gets the recorder; the registry keeps the fixture's operations, so its own
  // file work is not recorded.
  ProjectMoveService mover(m_space, m_clock, recording);
  ProjectRelocationService relocation(m_registry, mover);

  EXPECT_EQ(relocate(relocation), target());
  // The marker must name both ends of the move and the fake clock's time before the folder leaves
  // its place, since recovery has nothing else in the package to go by.
  EXPECT_EQ(recording.seen, markerText(source(), target()));
  expectWholePackage(target(), "p1");
  EXPECT_FALSE(QFile::exists(source()));
  EXPECT_FALSE(QFile::exists(markerIn(target())));
  const std::vector<ProjectModel> entries = load();
  ASSERT_EQ(entries.size(), 2u);
  // The entry keeps its position and its dates: the model says January 1, while the clock that
  // stamped the marker stands at January 2.
  EXPECT_EQ(entries[0], model("p1", target()));
  EXPECT_EQ(entries[1].localPath(), source("p2"));
}

TEST_F(MoveTest, MoveAcrossVolumesCopiesVerifiesAndDeletesTheSource) {
  addRegistered();
  // Renames between root and elsewhere now fail as they would between volumes. The one that
  // publishes the staging folder stays within elsewhere and still works.
  m_operations.crossDevice = true;
  // A staging folder left by an earlier attempt is replaced, not merged.
  writeTextFile(target() + ".xvol-staging/stale.bin", "old");

  EXPECT_EQ(relocate(m_relocation), target());
  expectWholePackage(target(), "p1");
  EXPECT_FALSE(QFile::exists(target() + "/stale.bin"));
  EXPECT_FALSE(QFile::exists(source()));
  EXPECT_FALSE(QFile::exists(target() + ".xvol-staging"));
  EXPECT_FALSE(QFile::exists(markerIn(target())));
  EXPECT_FALSE(QFile::exists(elsewhere() + "/.zt_move_write_probe"));
  EXPECT_EQ(pathOf("p1"), target());
  // The free space is asked of the folder that will hold the package, as the package's own path
  // does not exist yet.
  EXPECT_EQ(m_space.lastPath(), elsewhere());
}

TEST_F(MoveTest, MoveToAnotherRealDevice) {
  struct stat here {}, shm {};
  // Only differing device numbers make the kernel refuse a rename between the two folders. On one
  // device the test would pass without ever copying, so it is skipped instead.
  if (::stat("/dev/shm", &shm) != 0 || ::stat(QFile::encodeName(m_dir.path()).constData(), &here) != 0 ||
      here.st_dev == shm.st_dev) {
    GTEST_SKIP() << "no second device to move to";
  }
  QTemporaryDir other(QStringLiteral("/dev/shm/zelk-move-XXXXXX"));
  addRegistered();
  // The platform's own operations are used here, so the cross-device error comes from the system
  // and not from the script.
  ProjectMoveService mover(m_space, m_clock, MoveFileOperations::platform());
  ProjectRelocationService relocation(m_registry, mover);

  const QString moved = blockingWait(relocation.relocateProject(other.path(), "p1"));
  EXPECT_EQ(moved, other.path() + "/p1.zelkproject");
  expectWholePackage(moved, "p1");
  EXPECT_FALSE(QFile::exists(source()));
  EXPECT_FALSE(QFile::exists(markerIn(moved)));
  EXPECT_EQ(pathOf("p1"), moved);
}

TEST_F(MoveTest, RefusedMovesLeaveTheProjectWhereItWas) {
  struct Case {
    const char* name;
    std::function<void(MoveTest&)> arrange;
    // A function rather than a text, because the paths depend on the fixture's temporary folder,
    // which the table's lambdas receive only when a row runs.
    std::function<QString(const MoveTest&)> message;
  };
  const std::vector<Case> cases = {
      {"target exists on the other volume",
       [](MoveTest& t) {
         t.m_operations.crossDevice = true;
         QDir().mkpath(t.target());
         // A matching staging folder beside it is tidied away.
         QDir().mkpath(t.target() + ".xvol-staging");
       },
       [](const MoveTest& t) {
         return "Move destination already exists, path = '" + t.target() +
                "' (OS Error: Cannot create a file when that file already exists)";
       }},
      {"not enough space",
       [](MoveTest& t) {
         t.m_operations.crossDevice = true;
         t.m_space.set(3);
       },
       [](const MoveTest& t) {
         // The marker is already in the package when its size is taken, so its bytes are needed on
         // top of the manifest and the 14 + 5 + 2 bytes of the other files.
         const qint64 needed = packageBytes("p1") + t.markerText(t.source(), t.target()).size();
         return "Destination volume has not enough space for the project (3 bytes free, " +
                QString::number(needed) + " bytes needed), path = '" + t.elsewhere() + "'";
       }},
      {"destination refuses writes",
       [](MoveTest& t) {
         t.m_operations.crossDevice = true;
         // A folder under the probe file's name makes writing the probe fail even for a user whom
         // permissions would not stop.
         QDir().mkpath(t.elsewhere() + "/.zt_move_write_probe");
       },
       [](const MoveTest& t) {
         return "Destination volume does not accept writes (permission denied), path = '" + t.elsewhere() + "'";
       }},
      {"broken link",
       [](MoveTest& t) {
         t.m_operations.crossDevice = true;
         // The link's target does not exist, so a plain existence check would miss the link; it
         // has to be recognised as a link.
         QFile::link(t.at("nowhere"), t.source() + "/assets/dangling");
       },
       [](const MoveTest& t) {
         return "Cross-volume move does not support symlinks, path = '" + t.source() + "/assets/dangling'";
       }},
      {"link leading out of the package",
       [](MoveTest& t) {
         t.m_operations.crossDevice = true;
         // This link does lead to a file. Following it would copy something from outside the
         // package, so it is refused like the broken one.
         writeTextFile(t.at("outside.txt"), "secret");
         QFile::link(t.at("outside.txt"), t.source() + "/outside");
       },
       [](const MoveTest& t) {
         return "Cross-volume move does not support symlinks, path = '" + t.source() + "/outside'";
       }},
      {"copy differs in size",
       [](MoveTest& t) {
         t.m_operations.crossDevice = true;
         // The copy of a.png keeps 2 of its 5 bytes, which is where "2 != 5" in the message comes
         // from.
         t.m_operations.truncate = "a.png";
       },
       [](const MoveTest& t) {
         return "Cross-volume copy verification failed: size assets/images/a.png 2 != 5, path = '" + t.target() +
                ".xvol-staging'";
       }},
      {"copy differs in content",
       [](MoveTest& t) {
         t.m_operations.crossDevice = true;
         // Overwriting the first byte leaves the length at 14, so the size check passes and only
         // comparing contents can find it.
         t.m_operations.spoil = "project.db";
       },
       [](const MoveTest& t) {
         return "Cross-volume copy verification failed: content database/project.db, path = '" + t.target() +
                ".xvol-staging'";
       }},
      {"copy fails half-way",
       [](MoveTest& t) {
         t.m_operations.crossDevice = true;
         // Which file comes third depends on the order of the copy, so the expected text keeps a
         // %1 and is compared only up to the staging folder.
         t.m_operations.failOnCopy = 3;
       },
       [](const MoveTest&) { return QStringLiteral("Cannot write file, path = '%1' (OS Error: No space left on device)"); }},
      {"rename refused on one volume",
       [](MoveTest& t) { writeTextFile(t.target() + "/occupied.txt", "x"); },
       [](const MoveTest& t) {
         // Both renames and folders are real here: the system does not rename a folder onto one
         // that holds something.
         return "Cannot rename to '" + t.target() + "', path = '" + t.source() + "' (OS Error: Directory not empty)";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(root()).removeRecursively();
    QDir(elsewhere()).removeRecursively();
    m_operations.crossDevice = false;
    m_operations.failOnCopy = 0;
    // The counter runs on across moves. Without the reset, copies made by earlier rows would count
    // towards this row's failing copy.
    m_operations.copies = 0;
    m_operations.truncate.clear();
    m_operations.spoil.clear();
    m_space.set(10'000'000'000);
    addRegistered();
    // Runs after the package is made and registered, since several rows put something into it.
    c.arrange(*this);

    try {
      relocate(m_relocation);
      ADD_FAILURE() << "the move went through";
    } catch (const FileSystemException& error) {
      const QString expected = c.message(*this);
      // The placeholder is never filled in; it only marks the row whose file name cannot be
      // foretold.
      if (expected.contains("%1")) {
        EXPECT_TRUE(error.message().startsWith("Cannot write file, path = '" + target() + ".xvol-staging/"))
            << error.message().toStdString();
      } else {
        EXPECT_EQ(error.message(), expected);
      }
    }
    expectWholePackage(source(), "p1");
    EXPECT_FALSE(QFile::exists(markerIn(source())));
    EXPECT_FALSE(QFile::exists(target() + ".xvol-staging"));
    // One row puts a folder under this name on purpose, so only a file counts as a leftover probe.
    EXPECT_FALSE(QFileInfo(elsewhere() + "/.zt_move_write_probe").isFile());
    EXPECT_EQ(records(), QStringList());
    EXPECT_EQ(load()[0], model("p1", source()));
  }
}

// SQLite plays a log into whatever file it finds beside it: a move leaves
// none behind for a program still reading at the old place, and refuses
// while one is.
TEST_F(MoveTest, TheLogIsFoldedBeforeAMoveAndAReaderStillThereRefusesIt) {
  addRegistered();
  const QString database = source() + "/database/project.db";
  // The fixture's database is plain text, which SQLite would not open, so a real one takes its
  // place.
  QFile::remove(database);
  createProjectDatabase(database);
  // The last commit is in the log a killed session left, and a viewer is
  // connected to it.
  testing::runKilledSession(database, {"CREATE TABLE notes (text TEXT)", "INSERT INTO notes VALUES ('written last')"});
  sqlite3* viewer = nullptr;
  ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(database).constData(), &viewer, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
  const auto closeViewer = qScopeGuard([&] { sqlite3_close_v2(viewer); });
  // Closing the last connection normally folds the log and deletes it. Switched off, the log
  // outlives the viewer and the second move has something to fold.
  ASSERT_EQ(sqlite3_db_config(viewer, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
  // Opening alone does not touch the file; the first read is what connects the viewer to the log.
  ASSERT_EQ(sqlite3_exec(viewer, "SELECT count(*) FROM notes", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_GT(QFileInfo(database + "-wal").size(), 0);

  EXPECT_THROW(relocate(m_relocation), sql::DatabaseInUseException);
  // This load comes between refusal and retry, so it also shows that the refused move left nothing
  // for recovery to follow.
  EXPECT_EQ(pathOf("p1"), source());
  EXPECT_FALSE(QFile::exists(target()));
  EXPECT_GT(QFileInfo(database + "-wal").size(), 0) << "the refused move leaves the log as it was";

  // The reader ends without folding its log: the move folds it and carries
  // one file that holds the last commit.
  sqlite3_close_v2(viewer);
  // The guard above closes the viewer once more at the end; with null that does nothing.
  viewer = nullptr;
  // Proves the log really survived the close, without which the next move would show nothing about
  // folding.
  ASSERT_TRUE(QFile::exists(database + "-wal"));
  EXPECT_EQ(relocate(m_relocation), target());
  const QString moved = target() + "/database/project.db";
  for (const char* side : {"-wal", "-shm", "-journal"}) {
    EXPECT_FALSE(QFile::exists(moved + side)) << side;
    EXPECT_FALSE(QFile::exists(database + side)) << side;
  }
  sqlite3* reader = nullptr;
  // No log lies beside the moved file any more, so the row read below can only come from the
  // database file itself.
  ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(moved).constData(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT text FROM notes", -1, &statement, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  // Compared before the statement is finalized, because the text belongs to the statement and goes
  // with it.
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "written last");
  sqlite3_finalize(statement);
  sqlite3_close_v2(reader);
}

TEST_F(MoveTest, AnUnregisteredProjectIsRefused) {
  try {
    relocate(m_relocation, "ghost");
    ADD_FAILURE() << "moved an unknown project";
  } catch (const StateError& error) {
    // The missing entry is reported as a StateError, unlike refusals that come from the disk,
    // which are FileSystemExceptions.
    EXPECT_EQ(error.message(), "Project ghost is not registered");
  }
}

// The copy is published and verified, so a source that cannot be deleted
// completely must not leave the registry on what is left of it, nor lose the
// proof that it is a leftover.
TEST_F(MoveTest, ASourceDeletionCutShortIsFinishedByALaterLoad) {
  addRegistered();
  m_operations.crossDevice = true;
  // Only removals at or below assets fail, so other parts of the source may already be gone when
  // the move stops. That is why the registry must not stay on it.
  m_operations.failRemoveUnder = source() + "/assets";
  EXPECT_THROW(relocate(m_relocation), FileSystemException);

  // Still busy: the registry follows the copy, the leftover and its proof stay.
  EXPECT_EQ(pathOf("p1"), target());
  EXPECT_TRUE(QFile::exists(source() + "/assets"));
  EXPECT_TRUE(QFile::exists(markerIn(target())));

  m_operations.failRemoveUnder.clear();
  // With the folder free again, this load is what finishes the deletion; the checks below look at
  // its result.
  EXPECT_EQ(pathOf("p1"), target());
  expectWholePackage(target(), "p1");
  EXPECT_FALSE(QFile::exists(markerIn(target())));
  EXPECT_FALSE(QFile::exists(source()));
  EXPECT_EQ(records(), QStringList());
}

// A registry load, upsert or remove may run at any time, for instance from
// the project list, while a copy runs on a worker.
TEST_F(MoveTest, RegistryWorkDuringACrossVolumeCopyLeavesTheMoveAlone) {
  addRegistered();
  addRegistered("p2");
  m_operations.crossDevice = true;
  std::atomic<bool> copying{false};
  std::atomic<bool> resume{false};
  // Holds the worker before its first copy, so the registry calls below surely fall in the middle
  // of the move.
  m_operations.duringCopy = [&] {
    copying = true;
    while (!resume) std::this_thread::yield();
  };
  // A failed assertion leaves the test early. The guard then still lets the worker out of its loop
  // instead of leaving it to spin.
  const auto release = qScopeGuard([&] { resume = true; });

  QCoro::Task<QString> moving = m_relocation.relocateProject(elsewhere(), "p1");
  // The wait runs the event loop, which the move may need to get as far as its copy.
  ASSERT_TRUE(QTest::qWaitFor([&] { return copying.load(); }, kHangGuardMilliseconds));
  // On disk, a running move looks like one cut off by a crash: marker and record are both there.
  // The load must tell them apart and not finish or undo the move.
  EXPECT_EQ(pathOf("p1"), source());
  blockingWait(m_registry.upsert(model("p2", source("p2"))));
  blockingWait(m_registry.remove("p2"));
  EXPECT_TRUE(QFile::exists(markerIn(source())));
  EXPECT_EQ(records(), QStringList{"projects.json.move-p1.json"});
  resume = true;

  EXPECT_EQ(blockingWait(std::move(moving)), target());
  expectWholePackage(target(), "p1");
  EXPECT_FALSE(QFile::exists(source()));
  EXPECT_FALSE(QFile::exists(markerIn(target())));
  EXPECT_EQ(records(), QStringList());
  const std::vector<ProjectModel> entries = load();
  // p2 was removed while the copy ran. A move that wrote back a list read at its start would bring
  // it back.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0], model("p1", target()));
}

TEST_F(MoveTest, TheStagingCopyIsOnTheDiskBeforeItIsPublished) {
  addRegistered();
  m_operations.crossDevice = true;
  const QString staging = target() + ".xvol-staging";
  QStringList unflushed;
  int publications = 0;
  {
    // Lives only in this block, so that its records end before the failing recorders further down
    // are made.
    const FsyncRecorder recorder;
    m_operations.beforeRename = [&](const QString& from, const QString&) {
      // Other renames pass through the same hook; only the one from the staging folder publishes
      // the copy.
      if (from != staging) return;
      ++publications;
      // The iterator yields only what lies below staging, so that folder and its parent are added
      // by hand. The Hidden flag is needed for the package's .hidden file.
      QStringList copied{staging, elsewhere()};
      QDirIterator it(staging, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
      while (it.hasNext()) copied.push_back(it.next());
      for (const QString& path : copied) {
        // Asked at the moment of the rename, so a flush that comes only afterwards does not count.
        if (!recorder.wasFlushed(path)) unflushed.push_back(path);
      }
    };
    EXPECT_EQ(relocate(m_relocation), target());
    EXPECT_TRUE(recorder.wasFlushed(elsewhere()));  // the published name
  }
  // Without this, a hook that never saw the rename would leave the list empty and the check below
  // would pass for nothing.
  EXPECT_EQ(publications, 1);
  EXPECT_EQ(unflushed, QStringList());

  // A flush that fails stops the move before the source goes.
  m_operations.beforeRename = nullptr;
  // The project now lies in elsewhere, so from here on the moves go the other way: target() is the
  // source and source() the destination.
  const QString back = root();
  // One file and one folder, since contents and directory entries are flushed separately and
  // either can fail.
  for (const QString& failing : {back + "/p1.zelkproject.xvol-staging/database/project.db",
                                 back + "/p1.zelkproject.xvol-staging/assets/images"}) {
    SCOPED_TRACE(failing.toStdString());
    FsyncRecorder recorder;
    recorder.failFor(failing);
    try {
      blockingWait(m_relocation.relocateProject(root(), "p1"));
      ADD_FAILURE() << "the move went through";
    } catch (const FileSystemException& error) {
      EXPECT_TRUE(error.operation().startsWith("Cannot flush")) << error.message().toStdString();
    }
    expectWholePackage(target(), "p1");
    EXPECT_FALSE(QFile::exists(markerIn(target())));
    EXPECT_FALSE(QFile::exists(back + "/p1.zelkproject.xvol-staging"));
    EXPECT_EQ(records(), QStringList());
    EXPECT_EQ(pathOf("p1"), target());
  }

  // The published name that cannot be flushed is withdrawn before the
  // source goes.
  bool published = false;
  // The flag is needed because the destination folder may also be synced before publication;
  // failing then would test an earlier point of the move.
  m_operations.beforeRename = [&](const QString& from, const QString&) {
    if (from.endsWith(".xvol-staging")) published = true;
  };
  m_operations.beforeSync = [&](const QString& folder) {
    if (published && folder == back) {
      throw FileSystemException(FileSystemErrorKind::Other, "Cannot flush directory", folder, "Input/output error");
    }
  };
  EXPECT_EQ(failureOf<FileSystemException>([&] { blockingWait(m_relocation.relocateProject(back, "p1")); }),
            "Cannot flush directory, path = '" + back + "' (OS Error: Input/output error)");
  EXPECT_TRUE(published);
  expectWholePackage(target(), "p1");
  // In this direction source() is where the copy was published, so its absence shows the
  // withdrawal.
  EXPECT_FALSE(QFile::exists(source()));
  EXPECT_FALSE(QFile::exists(source() + ".xvol-staging"));
  EXPECT_FALSE(QFile::exists(markerIn(target())));
  EXPECT_EQ(records(), QStringList());
  EXPECT_EQ(pathOf("p1"), target());
}

// Kills the move before each of its steps in turn (and after the last), then
// runs what the next start runs: the project ends wholly at its source or
// wholly at its destination, registered there and without leftovers, and the
// same move then runs to its end.
TEST_F(MoveTest, AMoveKilledAtAnyStepEndsWhollyBeforeOrAfter) {
  struct Case {
    const char* name;
    bool intoTheRoot;
    bool crossDevice;
  };
  for (const Case& c : {Case{"out of the root, one volume", false, false},
                        Case{"out of the root, across volumes", false, true},
                        Case{"into the root, one volume", true, false},
                        Case{"into the root, across volumes", true, true}}) {
    const QString from = c.intoTheRoot ? target() : source();
    const QString to = c.intoTheRoot ? source() : target();
    const QString destination = c.intoTheRoot ? root() : elsewhere();
    int lastStep = 0;
    // The loop has no bound of its own. A run that gets through notes its step count, and one more
    // round with killAfter set to that count ends the loop.
    for (int kill = 1;; ++kill) {
      SCOPED_TRACE(std::string(c.name) + ", killed before step " + std::to_string(kill));
      QDir(root()).removeRecursively();
      QDir(elsewhere()).removeRecursively();
      m_operations.revive();
      m_operations.crossDevice = c.crossDevice;
      makePackage(from, "p1");
      blockingWait(m_registry.upsert(model("p1", from)));
      QDir().mkpath(destination);

      const bool last = lastStep != 0;
      if (last) {
        m_operations.killAfter = lastStep;
      } else {
        // Set only after the package is made and registered, so the kill cannot hit the
        // preparation.
        m_operations.killBefore = kill;
      }
      try {
        EXPECT_EQ(blockingWait(m_relocation.relocateProject(destination, "p1")), to);
        lastStep = m_operations.steps;
        // A count of zero would also keep the last round from ever coming, and the loop would not
        // end.
        ASSERT_GT(lastStep, 5);
        continue;
      } catch (const SimulatedKill&) {
      }

      // Until this call each file operation throws, as for a dead process. crossDevice is left as
      // it was, so recovery faces the same volumes as the move.
      m_operations.revive();
      const std::vector<ProjectModel> entries = load();
      ASSERT_EQ(entries.size(), 1u);
      const QString at = entries[0].localPath();
      EXPECT_TRUE(at == from || at == to) << at.toStdString();
      EXPECT_EQ(entries[0], model("p1", at));
      expectWholePackage(at, "p1");
      // Whichever end the project is at, the other must be gone; two whole copies are as wrong as
      // none.
      EXPECT_FALSE(QFile::exists(at == from ? to : from));
      EXPECT_FALSE(QFile::exists(markerIn(at)));
      EXPECT_FALSE(QFile::exists(to + ".xvol-staging"));
      EXPECT_FALSE(QFile::exists(destination + "/.zt_move_write_probe"));
      EXPECT_EQ(records(), QStringList());

      // If recovery already brought the project to its destination, this asks for a move to where
      // it is, which must succeed and return the same path.
      EXPECT_EQ(blockingWait(m_relocation.relocateProject(destination, "p1")), to);
      EXPECT_EQ(pathOf("p1"), to);
      expectWholePackage(to, "p1");
      EXPECT_FALSE(QFile::exists(from));
      if (last) break;
    }
  }
}

}  // namespace
}  // namespace zelk::testing
