#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "core/persistence/restore_areas.h"
#include "core/persistence/restore_crash_recovery.h"
#include "core/persistence/restore_staging_journal.h"
#include "core/platform/file_system.h"
#include "session/package_fixture.h"
#include "support/async/blocking_wait.h"
#include "support/fake_clock.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::PackageFixture;
using testing::readTextFile;
using testing::writeTextFile;

// Writes one area with contents tagged `tag` at its live place plus `suffix`.
void fillArea(const PackageFixture& f, const QString& area, const QByteArray& tag, const QString& suffix = "") {
  const QString live = restoreLiveEntityFor(f.package(), area) + suffix;
  if (area == "manifest") writeTextFile(live, "manifest " + tag);
  if (area == "database") writeTextFile(live, "database " + tag);
  if (area == "assets") {
    writeTextFile(live + "/images/a.png", "image " + tag);
    writeTextFile(live + "/b.txt", "b " + tag);
  }
  if (area == "workspaces") writeTextFile(live + "/novel/w.json", "workspace " + tag);
}

std::map<QString, QString> stageAll(const PackageFixture& f) {
  std::map<QString, QString> staged;
  for (const QString& area : kRestoreAreas) {
    fillArea(f, area, "new", ".tmp");
    staged[area] = restoreStagingPathOf(restoreLiveEntityFor(f.package(), area));
  }
  return staged;
}

// The tree of a package whose areas hold the given tags and nothing else.
std::map<QString, QByteArray> packageWith(const std::map<QString, QByteArray>& tags) {
  PackageFixture reference;
  for (const auto& [area, tag] : tags) fillArea(reference, area, tag);
  QDir().mkpath(reference.package().recoveryDirectory());
  return reference.tree();
}

const std::map<QString, QByteArray> kAllOld{
    {"manifest", "old"}, {"database", "old"}, {"assets", "old"}, {"workspaces", "old"}};
const std::map<QString, QByteArray> kAllNew{
    {"manifest", "new"}, {"database", "new"}, {"assets", "new"}, {"workspaces", "new"}};

class RestoreJournalTest : public ::testing::Test {
 protected:
  RestoreJournalTest() {
    for (const QString& area : kRestoreAreas) fillArea(m_f, area, "old");
    QDir().mkpath(m_f.package().recoveryDirectory());
  }
  RestoreStagingJournal journal(const std::map<QString, QString>& staged) {
    return RestoreStagingJournal::create(m_f.package(), staged, m_clock);
  }
  QString live(const QString& area) const { return restoreLiveEntityFor(m_f.package(), area); }

  PackageFixture m_f;
  testing::FakeClock m_clock;
};

TEST_F(RestoreJournalTest, JournalTextAndItsReading) {
  fillArea(m_f, "manifest", "new", ".tmp");
  fillArea(m_f, "assets", "new", ".tmp");
  journal({{"assets", m_f.at("assets.tmp")}, {"manifest", m_f.at("manifest/project.json.tmp")}});
  const QString expected =
      QStringLiteral(
          R"({"version":1,"projectId":"p1","createdAt":"2024-01-02T03:04:05.000Z","areas":{)"
          R"("manifest":{"path":"manifest/project.json.tmp","kind":"file","sha256":"%1"},)"
          R"("assets":{"path":"assets.tmp","kind":"directory","files":{"b.txt":"%2","images/a.png":"%3"}}}})")
          .arg(sha256Hex("manifest new"), sha256Hex("b new"), sha256Hex("image new"));
  EXPECT_EQ(readTextFile(m_f.at("recovery/restore-staging.json")), expected.toUtf8());
  EXPECT_FALSE(QFile::exists(m_f.at("recovery/restore-staging.json.tmp")));

  const std::optional<RestoreStagingJournal> loaded = RestoreStagingJournal::load(m_f.package());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->journaledAreas(), (QStringList{"manifest", "assets"}));
  EXPECT_EQ(loaded->stagedPath("assets"), m_f.at("assets.tmp"));
  EXPECT_TRUE(loaded->stagedMatches("manifest"));
  EXPECT_TRUE(loaded->stagedMatches("assets"));
  EXPECT_FALSE(loaded->stagedMatches("database"));
  EXPECT_THROW(loaded->stagedPath("database"), ArgumentError);

  writeTextFile(m_f.at("assets.tmp/extra"), "x");
  EXPECT_FALSE(loaded->stagedMatches("assets"));
  QFile::remove(m_f.at("manifest/project.json.tmp"));
  EXPECT_FALSE(loaded->stagedMatches("manifest"));
  loaded->consume();
  EXPECT_FALSE(RestoreStagingJournal::load(m_f.package()));
}

TEST_F(RestoreJournalTest, RefusesAStagedEntityThatIsNotOnDiskAndUnknownAreas) {
  try {
    journal({{"database", m_f.at("database/project.db.tmp")}});
    FAIL() << "journaled a missing entity";
  } catch (const ArgumentError& error) {
    EXPECT_EQ(error.message(), "staged[database]: must be an existing File or Directory");
  }
  EXPECT_THROW(restoreLiveEntityFor(m_f.package(), "cache"), ArgumentError);
}

TEST_F(RestoreJournalTest, SwapReplacesAStaleDisplacedOriginalAndPutsTheOriginalBackOnFailure) {
  fillArea(m_f, "assets", "stale", ".restore-old");
  fillArea(m_f, "assets", "new", ".tmp");
  placeStagedEntity(live("assets"), live("assets") + ".tmp");
  EXPECT_EQ(m_f.tree(),
            packageWith({{"manifest", "old"}, {"database", "old"}, {"assets", "new"}, {"workspaces", "old"}}));

  EXPECT_THROW(placeStagedEntity(live("database"), live("database") + ".tmp"), FileSystemException);
  EXPECT_EQ(readTextFile(live("database")), "database old");
  EXPECT_FALSE(QFile::exists(live("database") + ".restore-old"));
}

struct CrashCase {
  const char* name;
  // Brings the package from "staged, nothing else" to the state at the crash.
  std::function<void(const PackageFixture&, const std::map<QString, QString>& staged)> crash;
  int actions;
  std::map<QString, QByteArray> after;
};
void PrintTo(const CrashCase& c, std::ostream* out) { *out << c.name; }

class RestoreCrashTest : public RestoreJournalTest, public ::testing::WithParamInterface<CrashCase> {};

void writeJournal(const PackageFixture& f, const std::map<QString, QString>& staged) {
  testing::FakeClock clock;
  RestoreStagingJournal::create(f.package(), staged, clock);
}
void place(const PackageFixture& f, const QString& area) {
  const QString live = restoreLiveEntityFor(f.package(), area);
  placeStagedEntity(live, restoreStagingPathOf(live));
}

TEST_P(RestoreCrashTest, RecoveryLeavesNoHalfRestoredPackage) {
  const CrashCase& c = GetParam();
  const std::map<QString, QString> staged = stageAll(m_f);
  c.crash(m_f, staged);
  EXPECT_EQ(blockingWait(RestoreCrashRecovery::recover(m_f.package())), c.actions);
  EXPECT_EQ(m_f.tree(), packageWith(c.after));
  // Nothing is left to do.
  EXPECT_EQ(blockingWait(RestoreCrashRecovery::recover(m_f.package())), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, RestoreCrashTest,
    ::testing::Values(
        CrashCase{"WhileStagingBeforeTheJournal", [](auto&, auto&) {}, 4, kAllOld},
        CrashCase{"AfterTheJournalBeforeAnySwap", [](auto& f, auto& s) { writeJournal(f, s); }, 4, kAllNew},
        CrashCase{"AfterTheManifestSwap",
                  [](auto& f, auto& s) {
                    writeJournal(f, s);
                    place(f, "manifest");
                  },
                  3, kAllNew},
        CrashCase{"WithTheDatabaseMovedAside",
                  [](auto& f, auto& s) {
                    writeJournal(f, s);
                    place(f, "manifest");
                    fs::renamePath(f.package().databaseFile(), f.package().databaseFile() + ".restore-old");
                  },
                  3, kAllNew},
        CrashCase{"WithTheDatabaseMovedAsideAndItsStagedCopyDamaged",
                  [](auto& f, auto& s) {
                    writeJournal(f, s);
                    place(f, "manifest");
                    fs::renamePath(f.package().databaseFile(), f.package().databaseFile() + ".restore-old");
                    writeTextFile(f.package().databaseFile() + ".tmp", "torn");
                  },
                  4,
                  {{"manifest", "new"}, {"database", "old"}, {"assets", "new"}, {"workspaces", "new"}}},
        CrashCase{"AfterEverySwapBeforeTheJournalWasRemoved",
                  [](auto& f, auto& s) {
                    writeJournal(f, s);
                    for (const QString& area : kRestoreAreas) place(f, area);
                  },
                  0, kAllNew},
        CrashCase{"WithAStagedFolderChangedAfterTheJournal",
                  [](auto& f, auto& s) {
                    writeJournal(f, s);
                    writeTextFile(f.at("assets.tmp/b.txt"), "changed");
                  },
                  4,
                  {{"manifest", "new"}, {"database", "new"}, {"assets", "old"}, {"workspaces", "new"}}}),
    [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.name); });

struct UnusableJournal {
  const char* name;
  QByteArray text;
};
void PrintTo(const UnusableJournal& c, std::ostream* out) { *out << c.name; }

class UnusableJournalTest : public RestoreJournalTest, public ::testing::WithParamInterface<UnusableJournal> {};

TEST_P(UnusableJournalTest, IsDeletedWithTheStagingLeftoversAndNothingOutsideIsTouched) {
  stageAll(m_f);
  writeTextFile(m_f.outside("victim"), "outside");
  QFile::link(m_f.outside(""), m_f.at("link"));
  const QByteArray text = QByteArray(GetParam().text).replace("SHA", sha256Hex("outside").toUtf8());
  writeTextFile(m_f.at("recovery/restore-staging.json"), text);

  EXPECT_EQ(blockingWait(RestoreCrashRecovery::recover(m_f.package())), 4);
  QFile::remove(m_f.at("link"));
  EXPECT_EQ(m_f.tree(), packageWith(kAllOld));
  EXPECT_EQ(readTextFile(m_f.outside("victim")), "outside");
}

INSTANTIATE_TEST_SUITE_P(
    Journals, UnusableJournalTest,
    ::testing::Values(
        UnusableJournal{"NotJson", "{\"version\":1,"}, UnusableJournal{"NotAnObject", "[]"},
        UnusableJournal{"AreasNotAnObject", R"({"version":1,"areas":[]})"},
        UnusableJournal{"AbsolutePath",
                        R"({"areas":{"manifest":{"path":"/etc/passwd","kind":"file","sha256":"SHA"}}})"},
        UnusableJournal{"ParentSegment",
                        R"({"areas":{"manifest":{"path":"manifest/../../victim","kind":"file","sha256":"SHA"}}})"},
        UnusableJournal{"BackslashParentSegment",
                        R"({"areas":{"manifest":{"path":"..\\victim","kind":"file","sha256":"SHA"}}})"},
        UnusableJournal{"ThroughALinkOutOfThePackage",
                        R"({"areas":{"manifest":{"path":"link/victim","kind":"file","sha256":"SHA"}}})"},
        UnusableJournal{"UnknownKind", R"({"areas":{"manifest":{"path":"x","kind":"link","sha256":"SHA"}}})"},
        UnusableJournal{"FileWithoutDigest", R"({"areas":{"manifest":{"path":"x","kind":"file"}}})"},
        UnusableJournal{"FolderDigestNotText",
                        R"({"areas":{"assets":{"path":"assets.tmp","kind":"directory","files":{"b.txt":1}}}})"}),
    [](const ::testing::TestParamInfo<UnusableJournal>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelk
