/*
 * Checks how a restore survives a crash: the journal that lists the staged copies, the swap of one
 * area into its live place, and the recovery that reads the journal later. The tests write live
 * areas tagged "old" and staged ones tagged "new", bring the package to one on-disk state, run
 * recovery and compare the file tree with a freshly built reference package. The steps share state
 * through the disk, so their order matters: backup while the old content is live, then staging,
 * then the journal, which digests the staged copies, then the swaps.
 */
#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "core/platform/file_system.h"
#include "project_store/persistence/project_backup_service.h"
#include "project_store/persistence/restore_areas.h"
#include "project_store/persistence/restore_crash_recovery.h"
#include "project_store/persistence/restore_staging_journal.h"
#include "session/package_fixture.h"
#include "support/async/blocking_wait.h"
#include "support/fake_clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
  // The suffix goes on the area's own path, not on the files in it: assets with ".tmp" become
  // `assets.tmp/images/a.png`, a folder beside the live one.
  const QString live = restoreLiveEntityFor(f.package(), area) + suffix;
  if (area == "manifest") writeTextFile(live, "manifest " + tag);
  if (area == "database") writeTextFile(live, "database " + tag);
  // One file sits in a subfolder and one at the top, so digests and copies have to cover nested
  // paths as well.
  if (area == "assets") {
    writeTextFile(live + "/images/a.png", "image " + tag);
    writeTextFile(live + "/b.txt", "b " + tag);
  }
  if (area == "workspaces") writeTextFile(live + "/novel/w.json", "workspace " + tag);
}

// Writes a "new" copy of each area beside its live one. The literal ".tmp" has to agree with
// `restoreStagingPathOf`, or the returned paths would name files that were not written.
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
  // The reference is a second package of its own; its tree is returned by value, so it outlives
  // the fixture.
  PackageFixture reference;
  for (const auto& [area, tag] : tags) fillArea(reference, area, tag);
  // The tests create this folder in their packages too, so both trees start from the same layout.
  QDir().mkpath(reference.package().recoveryDirectory());
  return reference.tree();
}

// Expected when recovery drops the staging or rolls back from the emergency backup.
const std::map<QString, QByteArray> kAllOld{
    {"manifest", "old"}, {"database", "old"}, {"assets", "old"}, {"workspaces", "old"}};
// Expected when recovery carries the interrupted restore through to its end.
const std::map<QString, QByteArray> kAllNew{
    {"manifest", "new"}, {"database", "new"}, {"assets", "new"}, {"workspaces", "new"}};

// The package without its backups, which recovery never changes.
std::map<QString, QByteArray> payloadOf(const PackageFixture& f) {
  std::map<QString, QByteArray> tree = f.tree();
  // The reference packages hold no backup, so the emergency backup would make the trees differ.
  std::erase_if(tree, [](const auto& entry) { return entry.first.startsWith("backups/"); });
  return tree;
}

// Starts each test with four live "old" areas and an existing recovery folder, but with nothing
// staged and no journal.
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

// Pins the journal's exact text, then follows one journal through loading, rollback, staged copies
// that change, and removal.
TEST_F(RestoreJournalTest, JournalTextAndItsReading) {
  fillArea(m_f, "manifest", "new", ".tmp");
  fillArea(m_f, "assets", "new", ".tmp");
  // Only two of the four areas are staged, and assets come first here. The text and
  // `journaledAreas` still put the manifest first, so the order does not come from the caller or
  // from sorting by name.
  RestoreStagingJournal::create(m_f.package(),
                                {{"assets", m_f.at("assets.tmp")}, {"manifest", m_f.at("manifest/project.json.tmp")}},
                                m_clock, m_f.at("backups/e1"));
  // A file has one digest, a folder has one for each file keyed by its relative path. The paths
  // were passed through `m_f.at` but are stored relative to the package.
  const QString expected =
      QStringLiteral(
          R"({"version":1,"projectId":"p1","createdAt":"2024-01-02T03:04:05.000Z","areas":{)"
          R"("manifest":{"path":"manifest/project.json.tmp","kind":"file","sha256":"%1"},)"
          R"("assets":{"path":"assets.tmp","kind":"directory","files":{"b.txt":"%2","images/a.png":"%3"}}},)"
          R"("emergencyBackup":"backups/e1"})")
          .arg(sha256Hex("manifest new"), sha256Hex("b new"), sha256Hex("image new"));
  EXPECT_EQ(readTextFile(m_f.at("recovery/restore-staging.json")), expected.toUtf8());
  // No temporary sibling of the journal may remain once `create` has returned.
  EXPECT_FALSE(QFile::exists(m_f.at("recovery/restore-staging.json.tmp")));

  std::optional<RestoreStagingJournal> loaded = RestoreStagingJournal::load(m_f.package());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->emergencyBackup(), m_f.at("backups/e1"));
  EXPECT_FALSE(loaded->isRollback());
  loaded->recordRollback();
  // Cutting the closing brace and appending the flag shows that recording a rollback keeps all the
  // earlier text byte for byte.
  EXPECT_EQ(readTextFile(m_f.at("recovery/restore-staging.json")),
            expected.chopped(1).toUtf8() + R"(,"rollback":true})");
  // Loading again proves that the flag was read from disk and not just kept in the object.
  loaded = RestoreStagingJournal::load(m_f.package());
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->isRollback());
  EXPECT_EQ(loaded->journaledAreas(), (QStringList{"manifest", "assets"}));
  EXPECT_EQ(loaded->stagedPath("assets"), m_f.at("assets.tmp"));
  EXPECT_TRUE(loaded->stagedMatches("manifest"));
  EXPECT_TRUE(loaded->stagedMatches("assets"));
  // An area without a journal entry simply does not match, while asking for its path is an
  // argument error.
  EXPECT_FALSE(loaded->stagedMatches("database"));
  EXPECT_THROW(loaded->stagedPath("database"), ArgumentError);

  // The recorded files are unchanged, but one extra file is enough to fail: the set of files must
  // be equal, not only the listed digests.
  writeTextFile(m_f.at("assets.tmp/extra"), "x");
  EXPECT_FALSE(loaded->stagedMatches("assets"));
  // A staged copy that has vanished counts as a mismatch and does not throw.
  QFile::remove(m_f.at("manifest/project.json.tmp"));
  EXPECT_FALSE(loaded->stagedMatches("manifest"));
  // Consuming deletes the journal on disk, and `load` reports a missing journal as an empty
  // optional.
  loaded->consume();
  EXPECT_FALSE(RestoreStagingJournal::load(m_f.package()));
}

TEST_F(RestoreJournalTest, RefusesAStagedEntityThatIsNotOnDiskAndUnknownAreas) {
  try {
    // Nothing was staged for the database, so `create` must refuse before it promises a copy that
    // recovery could not place.
    journal({{"database", m_f.at("database/project.db.tmp")}});
    FAIL() << "journaled a missing entity";
  } catch (const ArgumentError& error) {
    // The message names the offending area, which is why the exception is caught here instead of
    // using EXPECT_THROW.
    EXPECT_EQ(error.message(), "staged[database]: must be an existing File or Directory");
  }
  EXPECT_THROW(restoreLiveEntityFor(m_f.package(), "cache"), ArgumentError);
}

TEST_F(RestoreJournalTest, SwapReplacesAStaleDisplacedOriginalAndPutsTheOriginalBackOnFailure) {
  // A leftover of an earlier swap occupies the name to which this swap wants to move the live
  // folder.
  fillArea(m_f, "assets", "stale", ".restore-old");
  fillArea(m_f, "assets", "new", ".tmp");
  placeStagedEntity(live("assets"), live("assets") + ".tmp");
  // The whole tree is compared, so both `assets.tmp` and `assets.restore-old` must be gone, not
  // just the live content replaced.
  EXPECT_EQ(m_f.tree(),
            packageWith({{"manifest", "old"}, {"database", "old"}, {"assets", "new"}, {"workspaces", "old"}}));

  // The database has no staged copy, so the swap fails. The live file must then be back under its
  // own name, with no displaced copy left.
  EXPECT_THROW(placeStagedEntity(live("database"), live("database") + ".tmp"), FileSystemException);
  EXPECT_EQ(readTextFile(live("database")), "database old");
  EXPECT_FALSE(QFile::exists(live("database") + ".restore-old"));
}

// One point at which a restore can be cut off, with the result recovery must reach from there.
struct CrashCase {
  // Also becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  // Brings the package from "emergency backup taken, staged, nothing else"
  // to the state at the crash.
  std::function<void(const PackageFixture&, const QString& emergency)> crash;
  // The number `recover` must return. It counts areas dealt with: 4 if all are placed, rolled back
  // or cleared of leftovers, 3 if the manifest was already swapped, 0 if only the journal is left.
  int actions;
  std::map<QString, QByteArray> after;
};
// GoogleTest finds this by argument-dependent lookup; without it a failure would print the raw
// bytes of the struct.
void PrintTo(const CrashCase& c, std::ostream* out) { *out << c.name; }

// The fixture already derives from `::testing::Test`, so only the parameter interface is added;
// `TestWithParam` would bring in a second `Test` base.
class RestoreCrashTest : public RestoreJournalTest, public ::testing::WithParamInterface<CrashCase> {};

// The journal a restore writes: every area staged, with its emergency backup.
RestoreStagingJournal writeJournal(const PackageFixture& f, const QString& emergency) {
  // The clock only supplies the journal's creation time, which the crash tests do not compare.
  testing::FakeClock clock;
  std::map<QString, QString> staged;
  for (const QString& area : kRestoreAreas) {
    staged[area] = restoreStagingPathOf(restoreLiveEntityFor(f.package(), area));
  }
  // The digests are taken from the staged copies at this moment. Call it after staging and before
  // any `place`, which uses a copy up; later edits to a copy then show as a mismatch.
  return RestoreStagingJournal::create(f.package(), staged, clock, emergency);
}
void place(const PackageFixture& f, const QString& area) {
  const QString live = restoreLiveEntityFor(f.package(), area);
  placeStagedEntity(live, restoreStagingPathOf(live));
}
// A swap of the database that failed: the original went back in place.
void failDatabaseSwap(const PackageFixture& f) {
  // The two renames cancel out: the old database is live again and its staged copy still waits
  // beside it.
  fs::renamePath(f.package().databaseFile(), f.package().databaseFile() + ".restore-old");
  fs::renamePath(f.package().databaseFile() + ".restore-old", f.package().databaseFile());
}
void recordRollback(const PackageFixture& f) {
  std::optional<RestoreStagingJournal> journal = RestoreStagingJournal::load(f.package());
  // ASSERT leaves only this helper, not the calling test, which goes on with the failure already
  // recorded.
  ASSERT_TRUE(journal);
  journal->recordRollback();
}
void copyOver(const QString& from, const QString& to) {
  // Clearing the target first keeps files that exist only there from surviving the copy.
  fs::removeRecursive(to);
  fs::copyRecursive(from, to);
}

TEST_P(RestoreCrashTest, RecoveryLeavesTheWholeOldOrTheWholeNewProject) {
  const CrashCase& c = GetParam();
  testing::FakeClock clock;
  // Taken while the live areas are still "old", so rolling back from it must give `kAllOld`.
  const QString emergency =
      ProjectBackupService(clock).createNow(m_f.package(), "pre-restore", ProjectBackupService::kEmergencyNote);
  stageAll(m_f);
  c.crash(m_f, emergency);
  EXPECT_EQ(blockingWait(RestoreCrashRecovery::recover(m_f.package())), c.actions);
  // The reference has no journal, no `.tmp` and no `.restore-old`, so this also proves that
  // recovery cleaned up after itself.
  EXPECT_EQ(payloadOf(m_f), packageWith(c.after));
  // Nothing is left to do.
  EXPECT_EQ(blockingWait(RestoreCrashRecovery::recover(m_f.package())), 0);
}

// The outcome follows one rule. Without a journal the staged copies are dropped. With one,
// recovery goes forward while each area is either placed or still has a staged copy matching its
// digest; a mismatch or a recorded rollback sends all four areas back to the emergency backup.
INSTANTIATE_TEST_SUITE_P(
    Steps, RestoreCrashTest,
    ::testing::Values(
        CrashCase{"WhileStagingBeforeTheJournal", [](auto&, auto&) {}, 4, kAllOld},
        CrashCase{"AfterTheJournalBeforeAnySwap", [](auto& f, auto& e) { writeJournal(f, e); }, 4, kAllNew},
        CrashCase{"AfterTheManifestSwap",
                  [](auto& f, auto& e) {
                    writeJournal(f, e);
                    // Uses up the manifest's staged copy, so three areas remain to be placed,
                    // hence 3.
                    place(f, "manifest");
                  },
                  3, kAllNew},
        CrashCase{"WithTheDatabaseMovedAside",
                  [](auto& f, auto& e) {
                    writeJournal(f, e);
                    place(f, "manifest");
                    // The moment between the two renames of a swap: no live database exists, only
                    // the displaced and the staged one. The staged copy is intact, so recovery
                    // still goes forward.
                    fs::renamePath(f.package().databaseFile(), f.package().databaseFile() + ".restore-old");
                  },
                  3, kAllNew},
        CrashCase{"AfterEverySwapBeforeTheJournalWasRemoved",
                  [](auto& f, auto& e) {
                    writeJournal(f, e);
                    // All areas are in place and only the journal is left. Removing it is not
                    // counted, hence 0.
                    for (const QString& area : kRestoreAreas) place(f, area);
                  },
                  0, kAllNew},
        // A staged copy that cannot be placed any more: the areas placed
        // already go back to the emergency backup with the rest.
        CrashCase{"WithTheDatabaseMovedAsideAndItsStagedCopyDamaged",
                  [](auto& f, auto& e) {
                    writeJournal(f, e);
                    place(f, "manifest");
                    fs::renamePath(f.package().databaseFile(), f.package().databaseFile() + ".restore-old");
                    // "torn" does not match the journaled digest, so the database cannot be
                    // placed, and the manifest that was already swapped must not stay new on its
                    // own.
                    writeTextFile(f.package().databaseFile() + ".tmp", "torn");
                  },
                  4, kAllOld},
        CrashCase{"WithAStagedFolderChangedAfterTheJournal",
                  [](auto& f, auto& e) {
                    writeJournal(f, e);
                    // One changed file inside a folder rejects the whole restore, even though no
                    // area has been swapped yet.
                    writeTextFile(f.at("assets.tmp/b.txt"), "changed");
                  },
                  4, kAllOld},
        // A swap failed and the rollback was recorded; the crash cut the
        // rollback short at each of its steps.
        CrashCase{"RollbackRecordedBeforeAnythingWasUndone",
                  [](auto& f, auto& e) {
                    writeJournal(f, e);
                    place(f, "manifest");
                    fs::renamePath(f.package().databaseFile(), f.package().databaseFile() + ".restore-old");
                    // The disk is otherwise the same as in WithTheDatabaseMovedAside, which ends
                    // all new. Only this flag turns the result to all old, so it must be obeyed
                    // even when the staged copies are intact.
                    recordRollback(f);
                  },
                  4, kAllOld},
        CrashCase{"AfterTheRollbackPutTheManifestBack",
                  [](auto& f, auto& e) {
                    writeJournal(f, e);
                    place(f, "manifest");
                    failDatabaseSwap(f);
                    recordRollback(f);
                    // The manifest is old again and its staged copy is gone. Recovery still counts
                    // 4, so it repeats the step instead of working out which areas were done.
                    copyOver(e + "/project.json", f.package().manifestFile());
                  },
                  4, kAllOld},
        CrashCase{"AfterTheRollbackPurgedSomeStagedCopies",
                  [](auto& f, auto& e) {
                    writeJournal(f, e);
                    place(f, "manifest");
                    failDatabaseSwap(f);
                    recordRollback(f);
                    copyOver(e + "/project.json", f.package().manifestFile());
                    // With two more staged copies gone going forward is impossible; the rollback
                    // has to work from the backup alone.
                    fs::removeRecursive(f.package().databaseFile() + ".tmp");
                    fs::removeRecursive(f.at("assets.tmp"));
                  },
                  4, kAllOld},
        CrashCase{"AfterTheRollbackBeforeTheJournalWasRemoved",
                  [](auto& f, auto& e) {
                    writeJournal(f, e);
                    place(f, "manifest");
                    failDatabaseSwap(f);
                    recordRollback(f);
                    copyOver(e + "/project.json", f.package().manifestFile());
                    // Only the journal remains, yet the count is 4 and not 0: a recorded rollback
                    // is run again in full until its journal is removed.
                    for (const QString& area : kRestoreAreas) {
                      fs::removeRecursive(restoreStagingPathOf(restoreLiveEntityFor(f.package(), area)));
                    }
                  },
                  4, kAllOld}),
    [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.name); });

// Rewrites a copy of a backup's `backup.json` with other names.
void relabelBackup(const QString& folder, const QString& id, const QString& projectId) {
  QByteArray text = readTextFile(folder + "/backup.json");
  const QString originalId = QFileInfo(folder).fileName();
  text.replace(("\"id\":\"" + originalId + "\"").toUtf8(), ("\"id\":\"" + id + "\"").toUtf8());
  // The fixture's project is "p1", so another value makes the record belong to a different
  // project.
  text.replace("\"projectId\":\"p1\"", ("\"projectId\":\"" + projectId + "\"").toUtf8());
  writeTextFile(folder + "/backup.json", text);
}

struct ForeignEmergency {
  // Shown only in the failure trace, so unlike the name of a `CrashCase` it may contain spaces.
  const char* name;
  // Gives the folder the journal names as its emergency backup, made from
  // the real one (which is removed unless the case keeps it).
  std::function<QString(const PackageFixture&, const QString& emergency)> make;
};

TEST_F(RestoreJournalTest, ARollbackFromAnythingButThisProjectsOwnBackupStopsAndKeepsItsJournal) {
  const QString otherId = "0b9c3f0e-5d6a-4c1b-9f1e-2a7d8c4b5e60";
  const ForeignEmergency cases[] = {
      {"gone", [](auto&, const QString& e) { QDir(e).removeRecursively(); return e; }},
      {"a folder of the assets holding backup files",
       [](const PackageFixture& f, const QString& e) {
         // The folder is inside the package and holds a complete backup; only its place, among the
         // assets, is wrong.
         copyOver(e, f.at("assets/notes"));
         fs::removeRecursive(e);
         return f.at("assets/notes");
       }},
      {"another project's backup",
       [otherId](const PackageFixture& f, const QString& e) {
         const QString folder = f.at("backups/" + otherId);
         copyOver(e, folder);
         relabelBackup(folder, otherId, "p2");
         fs::removeRecursive(e);
         return folder;
       }},
      {"a backup whose record names another backup",
       [otherId](const PackageFixture& f, const QString& e) {
         const QString folder = f.at("backups/" + otherId);
         // The copied `backup.json` is left as it is, so the id in it no longer agrees with the
         // folder's name.
         copyOver(e, folder);
         fs::removeRecursive(e);
         return folder;
       }},
      {"a backup in a folder below the backups",
       [](const PackageFixture& f, const QString& e) {
         // Keeps the folder's own name, so that name and record still agree and only the extra
         // level below `backups` is wrong.
         const QString folder = f.at("backups/kept/" + QFileInfo(e).fileName());
         QDir().mkpath(f.at("backups/kept"));
         copyOver(e, folder);
         fs::removeRecursive(e);
         return folder;
       }},
      {"the backups folder itself", [](const PackageFixture& f, const QString&) { return f.at("backups"); }},
  };
  for (const ForeignEmergency& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh package, because the one before ends with its journal and staged
    // copies still in place.
    PackageFixture f;
    for (const QString& area : kRestoreAreas) fillArea(f, area, "old");
    QDir().mkpath(f.package().recoveryDirectory());
    testing::FakeClock clock;
    const QString emergency =
        ProjectBackupService(clock).createNow(f.package(), "pre-restore", ProjectBackupService::kEmergencyNote);
    stageAll(f);
    // Must run before the journal is written, since the journal records the folder returned here.
    const QString named = c.make(f, emergency);
    writeJournal(f, named);
    place(f, "manifest");
    failDatabaseSwap(f);
    // Forces the path that needs the backup; without the flag the intact staged copies would take
    // recovery forward.
    recordRollback(f);
    // Includes the journal, the staged copies and the backups, so any change made before the
    // exception shows up.
    const auto before = f.tree();

    EXPECT_THROW(blockingWait(RestoreCrashRecovery::recover(f.package())), BackupIntegrityException);
    EXPECT_EQ(f.tree(), before) << "nothing is rolled back from a folder that is not this project's backup";
  }
}

struct UnusableJournal {
  const char* name;
  // May hold `@outside`, `@manifest` and `@workspace`, which the test replaces with real digests.
  QByteArray text;
};
void PrintTo(const UnusableJournal& c, std::ostream* out) { *out << c.name; }

class UnusableJournalTest : public RestoreJournalTest, public ::testing::WithParamInterface<UnusableJournal> {};

TEST_P(UnusableJournalTest, IsDeletedWithTheStagingLeftoversAndNothingOutsideIsTouched) {
  stageAll(m_f);
  // A file beyond the package root that the hostile paths below aim at.
  writeTextFile(m_f.outside("victim"), "outside");
  // Makes `link/victim` look like a path inside the package although it resolves outside.
  QFile::link(m_f.outside(""), m_f.at("link"));
  // With true digests filled in, an entry cannot be turned down merely because its content
  // differs; the rule on its path has to reject it.
  const QByteArray text = QByteArray(GetParam().text)
                             .replace("@outside", sha256Hex("outside").toUtf8())
                             .replace("@manifest", sha256Hex("manifest old").toUtf8())
                             .replace("@workspace", sha256Hex("workspace new").toUtf8());
  // Written straight to disk, since `create` would not produce such a text.
  writeTextFile(m_f.at("recovery/restore-staging.json"), text);

  // The four staged copies are counted, the journal is not: the same result as a crash before any
  // journal was written.
  EXPECT_EQ(blockingWait(RestoreCrashRecovery::recover(m_f.package())), 4);
  // The reference tree has no link. This removes the link itself and leaves its target alone.
  QFile::remove(m_f.at("link"));
  EXPECT_EQ(m_f.tree(), packageWith(kAllOld));
  EXPECT_EQ(readTextFile(m_f.outside("victim")), "outside");
}

// The cases cover text that is no journal, paths that leave the package, bad kinds or digests, and
// entries naming another area's file. For example, `manifest/../../victim` climbs one level above
// the package, and `..\\victim` in the raw string is JSON for a single backslash. `workspaces.tmp`
// is listed with its true content, so only the rule that assets are staged at `assets.tmp` can
// refuse it.
INSTANTIATE_TEST_SUITE_P(
    Journals, UnusableJournalTest,
    ::testing::Values(
        UnusableJournal{"NotJson", "{\"version\":1,"}, UnusableJournal{"NotAnObject", "[]"},
        UnusableJournal{"AreasNotAnObject", R"({"version":1,"areas":[]})"},
        UnusableJournal{"AbsolutePath",
                        R"({"areas":{"manifest":{"path":"/etc/passwd","kind":"file","sha256":"@outside"}}})"},
        UnusableJournal{"ParentSegment",
                        R"({"areas":{"manifest":{"path":"manifest/../../victim","kind":"file","sha256":"@outside"}}})"},
        UnusableJournal{"BackslashParentSegment",
                        R"({"areas":{"manifest":{"path":"..\\victim","kind":"file","sha256":"@outside"}}})"},
        UnusableJournal{"ThroughALinkOutOfThePackage",
                        R"({"areas":{"manifest":{"path":"link/victim","kind":"file","sha256":"@outside"}}})"},
        UnusableJournal{"UnknownKind", R"({"areas":{"manifest":{"path":"x","kind":"link","sha256":"@outside"}}})"},
        UnusableJournal{"FileWithoutDigest", R"({"areas":{"manifest":{"path":"x","kind":"file"}}})"},
        // Each area's staged copy is its own `<live>.tmp` and nothing else.
        UnusableJournal{"DatabaseStagedAtTheManifest",
                        R"({"areas":{"database":{"path":"manifest/project.json","kind":"file",)"
                        R"("sha256":"@manifest"}}})"},
        UnusableJournal{"AssetsStagedAtTheWorkspacesCopy",
                        R"({"areas":{"assets":{"path":"workspaces.tmp","kind":"directory",)"
                        R"("files":{"novel/w.json":"@workspace"}}}})"},
        UnusableJournal{"EmergencyBackupOutsideThePackage",
                        R"({"emergencyBackup":"../victim","areas":{}})"},
        UnusableJournal{"FolderDigestNotText",
                        R"({"areas":{"assets":{"path":"assets.tmp","kind":"directory","files":{"b.txt":1}}}})"}),
    [](const ::testing::TestParamInfo<UnusableJournal>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelk
