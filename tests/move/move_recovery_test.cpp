#include "move_fixture.h"

#include <QFileInfo>

namespace zelk::testing {
namespace {

// States a crash leaves behind, built as the move leaves them, and what the
// next registry load makes of them.
class MoveRecoveryTest : public MoveTest {
 protected:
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

}  // namespace
}  // namespace zelk::testing
