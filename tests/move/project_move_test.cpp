#include "move_fixture.h"

#include <QFileInfo>

#include <functional>
#include <sys/stat.h>

namespace zelk::testing {
namespace {

void expectWholePackage(const QString& folder, const QString& id) {
  EXPECT_EQ(readTextFile(folder + "/manifest/project.json"), MoveTest::manifestText(id));
  EXPECT_EQ(readTextFile(folder + "/database/project.db"), "database-bytes");
  EXPECT_EQ(readTextFile(folder + "/assets/images/a.png"), "12345");
  EXPECT_EQ(readTextFile(folder + "/.hidden"), "hi");
  EXPECT_TRUE(QFileInfo(folder + "/cache").isDir());
}

class RecordingOperations final : public MoveFileOperations {
 public:
  void rename(const QString& from, const QString& to) const override {
    if (seen.isEmpty()) seen = readTextFile(from + "/move-pending.marker");
    MoveFileOperations::rename(from, to);
  }
  mutable QByteArray seen;
};

TEST_F(MoveTest, MoveOnOneVolumeRenamesTheFolderAndSwitchesTheEntry) {
  addRegistered();
  addRegistered("p2");
  RecordingOperations recording;
  ProjectMoveService mover(m_space, m_clock, recording);
  ProjectRelocationService relocation(m_registry, mover);

  EXPECT_EQ(relocate(relocation), target());
  EXPECT_EQ(recording.seen, markerText(source(), target()));
  expectWholePackage(target(), "p1");
  EXPECT_FALSE(QFile::exists(source()));
  EXPECT_FALSE(QFile::exists(markerIn(target())));
  const std::vector<ProjectModel> entries = load();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], model("p1", target()));
  EXPECT_EQ(entries[1].localPath(), source("p2"));
}

TEST_F(MoveTest, MoveAcrossVolumesCopiesVerifiesAndDeletesTheSource) {
  addRegistered();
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
  EXPECT_EQ(m_space.lastPath(), elsewhere());
}

TEST_F(MoveTest, MoveToAnotherRealDevice) {
  struct stat here {}, shm {};
  if (::stat("/dev/shm", &shm) != 0 || ::stat(QFile::encodeName(m_dir.path()).constData(), &here) != 0 ||
      here.st_dev == shm.st_dev) {
    GTEST_SKIP() << "no second device to move to";
  }
  QTemporaryDir other(QStringLiteral("/dev/shm/zelk-move-XXXXXX"));
  addRegistered();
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
         const qint64 needed = packageBytes("p1") + t.markerText(t.source(), t.target()).size();
         return "Destination volume has not enough space for the project (3 bytes free, " +
                QString::number(needed) + " bytes needed), path = '" + t.elsewhere() + "'";
       }},
      {"destination refuses writes",
       [](MoveTest& t) {
         t.m_operations.crossDevice = true;
         QDir().mkpath(t.elsewhere() + "/.zt_move_write_probe");
       },
       [](const MoveTest& t) {
         return "Destination volume does not accept writes (permission denied), path = '" + t.elsewhere() + "'";
       }},
      {"broken link",
       [](MoveTest& t) {
         t.m_operations.crossDevice = true;
         QFile::link(t.at("nowhere"), t.source() + "/assets/dangling");
       },
       [](const MoveTest& t) {
         return "Cross-volume move does not support symlinks, path = '" + t.source() + "/assets/dangling'";
       }},
      {"link leading out of the package",
       [](MoveTest& t) {
         t.m_operations.crossDevice = true;
         writeTextFile(t.at("outside.txt"), "secret");
         QFile::link(t.at("outside.txt"), t.source() + "/outside");
       },
       [](const MoveTest& t) {
         return "Cross-volume move does not support symlinks, path = '" + t.source() + "/outside'";
       }},
      {"copy differs in size",
       [](MoveTest& t) {
         t.m_operations.crossDevice = true;
         t.m_operations.truncate = "a.png";
       },
       [](const MoveTest& t) {
         return "Cross-volume copy verification failed: size assets/images/a.png 2 != 5, path = '" + t.target() +
                ".xvol-staging'";
       }},
      {"copy fails half-way",
       [](MoveTest& t) {
         t.m_operations.crossDevice = true;
         t.m_operations.failOnCopy = 3;
       },
       [](const MoveTest&) { return QStringLiteral("Cannot write file, path = '%1' (OS Error: No space left on device)"); }},
      {"rename refused on one volume",
       [](MoveTest& t) { writeTextFile(t.target() + "/occupied.txt", "x"); },
       [](const MoveTest& t) {
         return "Cannot rename to '" + t.target() + "', path = '" + t.source() + "' (OS Error: Directory not empty)";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(root()).removeRecursively();
    QDir(elsewhere()).removeRecursively();
    m_operations.crossDevice = false;
    m_operations.failOnCopy = 0;
    m_operations.copies = 0;
    m_operations.truncate.clear();
    m_space.set(10'000'000'000);
    addRegistered();
    c.arrange(*this);

    try {
      relocate(m_relocation);
      ADD_FAILURE() << "the move went through";
    } catch (const FileSystemException& error) {
      const QString expected = c.message(*this);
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
    EXPECT_FALSE(QFileInfo(elsewhere() + "/.zt_move_write_probe").isFile());
    EXPECT_EQ(load()[0], model("p1", source()));
  }
}

TEST_F(MoveTest, AnUnregisteredProjectIsRefused) {
  try {
    relocate(m_relocation, "ghost");
    ADD_FAILURE() << "moved an unknown project";
  } catch (const StateError& error) {
    EXPECT_EQ(error.message(), "Project ghost is not registered");
  }
}

// The copy is published and verified, so a source that cannot be deleted
// completely must not leave the registry on what is left of it.
TEST_F(MoveTest, ASourceDeletionCutShortIsFinishedByTheNextLoad) {
  addRegistered();
  m_operations.crossDevice = true;
  m_operations.failRemoveUnder = source() + "/assets";
  EXPECT_THROW(relocate(m_relocation), FileSystemException);
  EXPECT_EQ(pathOf("p1"), target());  // that load finished the move
  expectWholePackage(target(), "p1");
  EXPECT_FALSE(QFile::exists(markerIn(target())));
  EXPECT_FALSE(QFile::exists(source()));
  EXPECT_EQ(pathOf("p1"), target());
}

}  // namespace
}  // namespace zelk::testing
