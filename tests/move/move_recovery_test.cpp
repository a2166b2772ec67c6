#include "move_fixture.h"

#include <QFileInfo>

#include <functional>

namespace zelk::testing {
namespace {

// States a crash leaves behind, built as the move leaves them, and what the
// next registry load makes of them.
class MoveRecoveryTest : public MoveTest {
 public:
  void writeMarker(const QString& folder, const QString& from, const QString& to, const QString& id = "p1") {
    writeTextFile(markerIn(folder), markerText(from, to, id));
  }
};

TEST_F(MoveRecoveryTest, AMoveCutOffBeforeItsRenameIsFinished) {
  addRegistered();
  QDir().mkpath(elsewhere());
  writeMarker(source(), source(), target());

  const std::vector<ProjectModel> entries = load();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0], model("p1", target()));
  expectWholePackageAt(target());
  EXPECT_FALSE(QFile::exists(source()));
  EXPECT_FALSE(QFile::exists(markerIn(target())));
}

TEST_F(MoveRecoveryTest, AMovedPackageTheRegistryNeverKnewIsAdopted) {
  makePackage(source(), "p1");
  QDir().mkpath(elsewhere());
  writeMarker(source(), source(), target());
  m_clock.advanceMilliseconds(1500);

  const std::vector<ProjectModel> entries = load();
  ASSERT_EQ(entries.size(), 1u);
  const DateTime now = m_clock.nowUtc();
  EXPECT_EQ(entries[0], ProjectModel({.id = "p1",
                                      .name = "Atlas",
                                      .description = "d",
                                      .createdAt = DateTime::utcFromFields(2024, 1, 1),
                                      .updatedAt = now,
                                      .lastOpenedAt = now,
                                      .localPath = target(),
                                      .version = "0.3.0",
                                      .thumbnailPath = std::nullopt,
                                      .tags = {}}));
  EXPECT_FALSE(QFile::exists(markerIn(target())));
}

TEST_F(MoveRecoveryTest, APackageWhoseRenameFailsStaysAndLosesItsMarker) {
  addRegistered();
  // The destination's folder is gone, as a volume that is not mounted.
  const QString unreachable = at("unplugged/p1.zelkproject");
  writeMarker(source(), source(), unreachable);

  EXPECT_EQ(pathOf("p1"), source());
  expectWholePackageAt(source());
  EXPECT_FALSE(QFile::exists(markerIn(source())));
}

TEST_F(MoveRecoveryTest, AMoveCutOffAfterItsCopyWasPublishedIsFinished) {
  for (const bool sourcePartlyDeleted : {false, true}) {
    SCOPED_TRACE(sourcePartlyDeleted ? "source partly deleted" : "source whole");
    QDir(root()).removeRecursively();
    QDir(elsewhere()).removeRecursively();
    addRegistered();
    writeMarker(source(), source(), target());
    makePackage(target(), "p1");
    writeMarker(target(), source(), target());
    if (sourcePartlyDeleted) QDir(source() + "/assets").removeRecursively();

    EXPECT_EQ(pathOf("p1"), target());
    expectWholePackageAt(target());
    EXPECT_FALSE(QFile::exists(source()));
    EXPECT_FALSE(QFile::exists(markerIn(target())));
  }
}

TEST_F(MoveRecoveryTest, SomethingElseAtTheDestinationKeepsTheMarker) {
  addRegistered();
  writeTextFile(target() + "/unrelated.txt", "mine");
  // A marker of an earlier attempt at the destination is not this move's.
  m_clock.advanceMilliseconds(-1000);
  writeMarker(target(), source(), target());
  m_clock.advanceMilliseconds(1000);
  const QByteArray marker = markerText(source(), target()).replace("05.000Z", "06.000Z");
  writeTextFile(markerIn(source()), marker);

  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(pathOf("p1"), source());
    EXPECT_EQ(readTextFile(markerIn(source())), marker);
    expectWholePackageAt(source());
    EXPECT_EQ(readTextFile(target() + "/unrelated.txt"), "mine");
  }
}

TEST_F(MoveRecoveryTest, StaleMarkersAreCleared) {
  // At its destination inside the root: the move had finished.
  addRegistered("arrived");
  writeMarker(source("arrived"), at("old/arrived.zelkproject"), source("arrived"), "arrived");
  // Registered outside the root, so no scan reaches it.
  makePackage(target("away"), "away");
  blockingWait(m_registry.upsert(model("away", target("away"))));
  writeMarker(target("away"), at("x/away.zelkproject"), at("y/away.zelkproject"), "away");
  // Registered with a marker that is not JSON.
  addRegistered("broken");
  writeTextFile(markerIn(source("broken")), "{not json");
  // A marker that would rename the package is not followed.
  addRegistered("renamed");
  writeMarker(source("renamed"), source("renamed"), at("elsewhere/other.zelkproject"), "renamed");

  const std::vector<ProjectModel> entries = load();
  ASSERT_EQ(entries.size(), 4u);
  for (const QString id : {"arrived", "broken", "renamed"}) {
    EXPECT_EQ(pathOf(id), source(id));
    EXPECT_FALSE(QFile::exists(markerIn(source(id)))) << id.toStdString();
  }
  EXPECT_FALSE(QFile::exists(markerIn(target("away"))));
  EXPECT_FALSE(QFile::exists(at("elsewhere/other.zelkproject")));
}

TEST_F(MoveRecoveryTest, AMarkerOfAnotherProjectIdIsNotFollowed) {
  addRegistered("p1");
  addRegistered("p2");
  QDir().mkpath(elsewhere());
  // p2's package claims to be p1 on its way out: p1's entry must not follow it.
  writeMarker(source("p2"), source("p2"), target("p2"), "p1");

  EXPECT_EQ(pathOf("p1"), source("p1"));
  EXPECT_EQ(pathOf("p2"), source("p2"));
  EXPECT_FALSE(QFile::exists(target("p2")));
}

// The deletion of the source is the one step of a finished move that takes
// time; a recovery cut short in it (killed, or a file still busy) must be
// taken up again by the next load, never leave a partial copy for good.
TEST_F(MoveRecoveryTest, ARecoveryCutShortWhileDeletingTheSourceIsTakenUpAgain) {
  struct Case {
    const char* name;
    bool recorded;  // beside the registry, as moves now write them
    bool killed;    // else the deletion fails
  };
  for (const Case& c : {Case{"marker, killed", false, true}, Case{"marker, busy", false, false},
                        Case{"record, killed", true, true}, Case{"record, busy", true, false}}) {
    SCOPED_TRACE(c.name);
    QDir(root()).removeRecursively();
    QDir(elsewhere()).removeRecursively();
    m_operations.revive();
    m_operations.failRemoveUnder.clear();
    addRegistered();
    // A cross-volume move stopped after its verified copy was published.
    writeMarker(source(), source(), target());
    makePackage(target(), "p1");
    writeMarker(target(), source(), target());
    if (c.recorded) writeTextFile(root() + "/projects.json.move-p1.json", markerText(source(), target()));

    if (c.killed) {
      m_operations.killRemovingUnder = source() + "/database";
      EXPECT_THROW(load(), SimulatedKill);
    } else {
      m_operations.failRemoveUnder = source() + "/database";
      EXPECT_EQ(pathOf("p1"), target());
    }
    EXPECT_TRUE(QFile::exists(source() + "/database"));
    m_operations.revive();
    m_operations.failRemoveUnder.clear();

    EXPECT_EQ(pathOf("p1"), target());
    expectWholePackageAt(target());
    EXPECT_FALSE(QFile::exists(source()));
    EXPECT_FALSE(QFile::exists(markerIn(target())));
    EXPECT_EQ(records(), QStringList());
  }
}

// Records that prove nothing: nothing moves, nothing of the project goes.
TEST_F(MoveRecoveryTest, RecordsAreFollowedOnlyAsFarAsTheMarkersProve) {
  const QString record = at("root/projects.json.move-p1.json");
  struct Case {
    const char* name;
    std::function<void(MoveRecoveryTest&)> arrange;
    bool recordStays;
  };
  const std::vector<Case> cases = {
      {"the move never began",
       [&](MoveRecoveryTest& t) { writeTextFile(record, t.markerText(t.source(), t.target())); }, false},
      {"cut short while written",
       [&](MoveRecoveryTest& t) { writeTextFile(record + ".tmp", t.markerText(t.source(), t.target()).left(20)); },
       false},
      {"something else at the destination",
       [&](MoveRecoveryTest& t) {
         writeTextFile(record, t.markerText(t.source(), t.target()));
         t.writeMarker(t.source(), t.source(), t.target());
         writeTextFile(t.target() + "/unrelated.txt", "mine");
       },
       false},
      {"both folders out of reach",
       [&](MoveRecoveryTest& t) {
         writeTextFile(record, t.markerText(t.at("gone/p1.zelkproject"), t.at("unplugged/p1.zelkproject")));
       },
       true},
      {"a record that renames the package",
       [&](MoveRecoveryTest& t) {
         writeTextFile(record, t.markerText(t.source(), t.elsewhere() + "/other.zelkproject"));
         t.writeMarker(t.source(), t.source(), t.elsewhere() + "/other.zelkproject");
       },
       true},
      {"a record of another project",
       [&](MoveRecoveryTest& t) { writeTextFile(record, t.markerText(t.source("p2"), t.target("p2"), "p2")); },
       true},
      {"an unreadable record", [&](MoveRecoveryTest&) { writeTextFile(record, "{not json"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(root()).removeRecursively();
    QDir(elsewhere()).removeRecursively();
    addRegistered();
    addRegistered("p2");
    QDir().mkpath(elsewhere());
    c.arrange(*this);
    const QStringList before = records();

    EXPECT_EQ(pathOf("p1"), source());
    EXPECT_EQ(pathOf("p2"), source("p2"));
    expectWholePackageAt(source());
    expectWholePackageAt(source("p2"));
    EXPECT_FALSE(QFile::exists(markerIn(source())));
    EXPECT_FALSE(QFile::exists(target()) && !QFile::exists(target() + "/unrelated.txt"));
    EXPECT_EQ(records(), c.recordStays ? before : QStringList());
  }
}

}  // namespace
}  // namespace zelk::testing
