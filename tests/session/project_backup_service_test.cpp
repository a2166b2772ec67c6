/*
 * Makes, restores and cleans up project backups on real files and checks the outcome by comparing
 * whole folder trees, so a stray file fails a test just as a missing one does. A restore test
 * usually backs up the "old" content, refills the live package with other content, restores, and
 * compares what is there with what it recorded earlier. The backup has to be made before the
 * refill, or both sides would hold the same bytes and prove nothing. Failures in the middle of a
 * restore come from a callback given to the service, which stands in for the step that puts one
 * staged entity in place, or from a fake reading of the free disk space. Two parameterised suites
 * cover backups refused for their digests and restores that fail after the digests were accepted.
 */
#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "project_store/persistence/content_fingerprints.h"
#include "project_store/persistence/project_backup_service.h"
#include "project_store/persistence/restore_areas.h"
#include "project_store/persistence/restore_staging_journal.h"
#include "session/package_fixture.h"
#include "support/async/blocking_wait.h"
#include "support/fake_clock.h"
#include "support/fake_drive_space_reader.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <optional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::PackageFixture;
using testing::readTextFile;
using testing::readTree;
using testing::writeTextFile;

// Shared ground of the tests here: one package, one clock and one service for each test. gtest
// builds a new instance for every test, so nothing a test damages reaches the next one.
class BackupTest : public ::testing::Test {
 protected:
  BackupTest() { m_f.fill("old"); }

  // Waits for the asynchronous create and returns the new backup's folder as a full path. Its last
  // component is the backup's id, which the tests get with QFileInfo::fileName().
  QString backup(const ProjectBackupService& service) {
    return blockingWait(service.create(m_f.package(), "manual", "Manual UI backup"));
  }
  // Counts folders only, so a plain file beside the backups does not show up here. The list is
  // empty when the backups folder does not exist.
  QStringList backups() const {
    return QDir(m_f.package().backupDirectory()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  }
  // The package without its backups folder.
  std::map<QString, QByteArray> payload() const {
    std::map<QString, QByteArray> tree = m_f.tree();
    // Folders are entries of the tree too, with a trailing slash, so the prefix takes out the
    // entry of the backups folder itself along with all that lies below it.
    std::erase_if(tree, [](const auto& entry) { return entry.first.startsWith("backups/"); });
    return tree;
  }
  // Returns the first backup folder that is not the given one. This identifies the emergency
  // backup only while there are at most two backups: the one the test made and the one the restore
  // added. With no other folder the result is empty, which callers have to check before building
  // paths from it.
  QString emergencyBesides(const QString& backupFolder) const {
    for (const QString& name : backups()) {
      if (name != QFileInfo(backupFolder).fileName()) return m_f.package().backupDirectory() + "/" + name;
    }
    return {};
  }

  PackageFixture m_f;
  testing::FakeClock m_clock;
  // Built from m_clock, so it has to stay declared below it: members are initialised in the order
  // of their declaration.
  ProjectBackupService m_service{m_clock};
};

// Compares the metadata as text, byte for byte, so the order of the members and the format of the
// time are part of what is checked, not just the values.
TEST_F(BackupTest, CreateCopiesThePayloadAndRecordsItsDigests) {
  // Adds a file two folders down, so that the recursion and the relative paths with several parts
  // are covered as well.
  writeTextFile(m_f.at("workspaces/novel/deep/er.txt"), "deep");
  const QString folder = backup(m_service);
  const QString id = QFileInfo(folder).fileName();
  EXPECT_EQ(folder, m_f.package().backupDirectory() + "/" + id);
  // %1 is the folder's own name, so the id in the metadata has to agree with it. The digests are
  // computed from the known contents rather than read back from the copies, which means a wrongly
  // copied file cannot confirm itself. Paths in the two maps are relative to their area:
  // "novel/w.json", not "workspaces/novel/w.json".
  const QString expected = QStringLiteral(R"({"id":"%1","projectId":"p1","type":"manual","schemaVersion":62,)"
                                          R"("createdAt":"2024-01-02T03:04:05.000Z","note":"Manual UI backup",)"
                                          R"("files":{"project.json":"%2","project.db":"%3"},)"
                                          R"("workspaceFiles":{"novel/deep/er.txt":"%4","novel/w.json":"%5"},)"
                                          R"("assetFiles":{"b.txt":"%6","images/a.png":"%7"}})")
                               .arg(id, sha256Hex("manifest old"), sha256Hex("database old"), sha256Hex("deep"),
                                    sha256Hex("workspace old"), sha256Hex("b old"), sha256Hex("image old"));
  EXPECT_EQ(readTextFile(folder + "/backup.json"), expected.toUtf8());
  std::map<QString, QByteArray> copies = readTree(folder);
  // The metadata was compared above; what remains has to be exactly the payload. Names ending in a
  // slash are folders and have empty content.
  copies.erase("backup.json");
  EXPECT_EQ(copies, (std::map<QString, QByteArray>{{"project.json", "manifest old"},
                                                   {"project.db", "database old"},
                                                   {"assets/", ""},
                                                   {"assets/b.txt", "b old"},
                                                   {"assets/images/", ""},
                                                   {"assets/images/a.png", "image old"},
                                                   {"workspaces/", ""},
                                                   {"workspaces/novel/", ""},
                                                   {"workspaces/novel/deep/", ""},
                                                   {"workspaces/novel/deep/er.txt", "deep"},
                                                   {"workspaces/novel/w.json", "workspace old"}}));
}

// Files are copied several at a time; each digest must still be that of its
// own file.
TEST_F(BackupTest, EveryCopiedFileIsRecordedWithItsOwnDigest) {
  // Starts with the two asset files the fixture's fill has already written, since the maps are
  // compared whole.
  std::map<QString, QString> expected{{"b.txt", sha256Hex("b old")}, {"images/a.png", sha256Hex("image old")}};
  for (int i = 0; i < 300; ++i) {
    const QString relative = QStringLiteral("many/f%1/file-%2.bin").arg(i % 7).arg(i);
    // Makes both content and size differ from file to file: number 0 is the single byte "0",
    // number 299 is "299" repeated 11,064 times, 33,192 bytes. A digest filed under another file's
    // name therefore cannot match by chance, and small files get the chance to finish before
    // larger ones started earlier.
    const QByteArray content = QByteArray::number(i).repeated(1 + i * 37);
    writeTextFile(m_f.at("assets/" + relative), content);
    expected[relative] = sha256Hex(content);
  }
  const QString folder = backup(m_service);
  const Json metadata = parseJson(readTextFile(folder + "/backup.json"));
  std::map<QString, QString> recorded;
  for (const auto& [relative, digest] : metadata["assetFiles"].items()) {
    recorded[QString::fromStdString(relative)] = QString::fromStdString(digest.get<std::string>());
  }
  EXPECT_EQ(recorded, expected);
  // Hashes the copies afresh. The check above covers what was recorded, this one what was really
  // written.
  EXPECT_EQ(directoryFingerprints(folder + "/assets"), expected);
}

// A link is followed by its path, which a link swapped in on the way could
// lead out of the package: links that stay inside it are left out and
// named too, and the files they lead to are copied where they stand.
TEST_F(BackupTest, LinksInsideThePackageAreLeftOutAndNamed) {
  ASSERT_TRUE(QFile::link(m_f.at("assets/images/a.png"), m_f.at("assets/alias.png")));
  ASSERT_TRUE(QFile::link(m_f.at("assets/images"), m_f.at("assets/again")));
  // Points back at a folder above itself. A copy that followed it would come to assets/images/up
  // again and again without an end.
  ASSERT_TRUE(QFile::link(m_f.at("assets"), m_f.at("assets/images/up")));
  const ProjectBackupService::CreatedBackup created =
      blockingWait(m_service.createWithReport(m_f.package(), "manual", "Manual UI backup"));
  // Paths are relative to the package, and the lists are compared in order, so the report has to
  // come sorted as well as complete.
  EXPECT_EQ(created.skippedLinks, (QStringList{"assets/again", "assets/alias.png", "assets/images/up"}));
  std::map<QString, QByteArray> copies = readTree(created.folder + "/assets");
  EXPECT_EQ(copies, (std::map<QString, QByteArray>{
                        {"b.txt", "b old"}, {"images/", ""}, {"images/a.png", "image old"}}));
  const Json metadata = parseJson(readTextFile(created.folder + "/backup.json"));
  // Just b.txt and images/a.png: a skipped link gets no digest either, or a later restore would
  // look for a file that the backup does not have.
  EXPECT_EQ(metadata["assetFiles"].size(), 2u);
}

// Out of the package or into another of its areas: never followed, left
// out and named, and the rest of the backup is whole.
TEST_F(BackupTest, LinksLeadingOutOfTheirAreaAreLeftOutAndNamed) {
  writeTextFile(m_f.outside("elsewhere.txt"), "elsewhere");
  writeTextFile(m_f.outside("shelf/book.txt"), "book");
  ASSERT_TRUE(QFile::link(m_f.outside("elsewhere.txt"), m_f.at("assets/elsewhere.txt")));
  ASSERT_TRUE(QFile::link(m_f.outside("shelf"), m_f.at("workspaces/novel/shelf")));
  // Stays inside the package but crosses from assets into workspaces. Followed, it would put the
  // workspace files into the backup a second time, as assets.
  ASSERT_TRUE(QFile::link(m_f.at("workspaces"), m_f.at("assets/images/to-workspaces")));

  const ProjectBackupService::CreatedBackup created =
      blockingWait(m_service.createWithReport(m_f.package(), "manual", "Manual UI backup"));
  EXPECT_EQ(created.skippedLinks,
            (QStringList{"assets/elsewhere.txt", "assets/images/to-workspaces", "workspaces/novel/shelf"}));
  std::map<QString, QByteArray> copies = readTree(created.folder);
  copies.erase("backup.json");
  EXPECT_EQ(copies, (std::map<QString, QByteArray>{{"project.json", "manifest old"},
                                                   {"project.db", "database old"},
                                                   {"assets/", ""},
                                                   {"assets/b.txt", "b old"},
                                                   {"assets/images/", ""},
                                                   {"assets/images/a.png", "image old"},
                                                   {"workspaces/", ""},
                                                   {"workspaces/novel/", ""},
                                                   {"workspaces/novel/w.json", "workspace old"}}));
  const Json metadata = parseJson(readTextFile(created.folder + "/backup.json"));
  EXPECT_EQ(metadata["assetFiles"].size(), 2u);
  EXPECT_EQ(metadata["workspaceFiles"].size(), 1u);
  EXPECT_EQ(readTextFile(m_f.outside("elsewhere.txt")), "elsewhere");
}

// An area folder that is itself a link, and a novel folder that is one:
// what they lead to stays out of the backup and both are named.
TEST_F(BackupTest, LinkedAreaAndNovelFoldersAreLeftOutAndNamed) {
  writeTextFile(m_f.outside("private/tax-return.pdf"), "private");
  writeTextFile(m_f.outside("private/.ssh/known_hosts"), "private");
  // The real folder has to go first, because QFile::link does not replace something that already
  // has the name.
  ASSERT_TRUE(QDir(m_f.at("assets")).removeRecursively());
  ASSERT_TRUE(QFile::link(m_f.outside("private"), m_f.at("assets")));
  ASSERT_TRUE(QDir().mkpath(m_f.at("workspaces/novels")));
  ASSERT_TRUE(QFile::link(m_f.outside("private"), m_f.at("workspaces/novels/n1")));

  const ProjectBackupService::CreatedBackup created =
      blockingWait(m_service.createWithReport(m_f.package(), "manual", "Manual UI backup"));
  // The area link is reported by the area's name alone and the other by its own path. Nothing
  // below either is listed, because neither was entered.
  EXPECT_EQ(created.skippedLinks, (QStringList{"assets", "workspaces/novels/n1"}));
  std::map<QString, QByteArray> copies = readTree(created.folder);
  copies.erase("backup.json");
  // A linked area still gets an empty assets folder in the backup, and the real folder novels is
  // kept although its one entry was left out.
  EXPECT_EQ(copies, (std::map<QString, QByteArray>{{"project.json", "manifest old"},
                                                   {"project.db", "database old"},
                                                   {"assets/", ""},
                                                   {"workspaces/", ""},
                                                   {"workspaces/novel/", ""},
                                                   {"workspaces/novel/w.json", "workspace old"},
                                                   {"workspaces/novels/", ""}}));
  const Json metadata = parseJson(readTextFile(created.folder + "/backup.json"));
  EXPECT_TRUE(metadata["assetFiles"].empty());
}

// Through a linked `backups`, the copy of the manifest and the database
// would land outside the package.
TEST_F(BackupTest, ABackupsFolderThatIsALinkIsRefusedAndNothingIsWrittenThroughIt) {
  ASSERT_TRUE(QDir().mkpath(m_f.outside("elsewhere")));
  ASSERT_TRUE(QFile::link(m_f.outside("elsewhere"), m_f.package().backupDirectory()));
  // Both entries mean the same folder, once by default and once passed explicitly, so that naming
  // the root is no way around the refusal.
  const std::pair<const char*, std::optional<QString>> roots[] = {
      {"default", std::nullopt}, {"named", m_f.package().backupDirectory()}};
  for (const auto& [name, root] : roots) {
    SCOPED_TRACE(name);
    try {
      blockingWait(m_service.create(m_f.package(), "manual", "Manual UI backup", root));
      ADD_FAILURE() << "the backup went through";
    } catch (const FileSystemException& error) {
      EXPECT_EQ(error.kind(), FileSystemErrorKind::AccessDenied);
    }
    // Checked after the exception, since a refusal that came only after the first copy would
    // already have left files there.
    EXPECT_TRUE(QDir(m_f.outside("elsewhere")).isEmpty());
  }
}

// The live project is changed in both directions: existing files get new content and added.txt is
// new. The restore has to bring back the former and remove the latter.
TEST_F(BackupTest, RestorePutsTheBackupInPlaceAndKeepsAnEmergencyBackup) {
  const QString folder = backup(m_service);
  const auto before = payload();
  QDir(m_f.at("assets")).removeRecursively();
  m_f.fill("new");
  writeTextFile(m_f.at("assets/added.txt"), "added");

  blockingWait(m_service.restore(folder, m_f.package()));
  auto restored = payload();
  // Takes out the entry of the recovery folder alone. A file left inside it would have a key of
  // its own, such as "recovery/x", and still fail the comparison.
  restored.erase("recovery/");
  EXPECT_EQ(restored, before);

  const QString emergency = emergencyBesides(folder);
  ASSERT_FALSE(emergency.isEmpty());
  EXPECT_TRUE(readTextFile(emergency + "/backup.json").contains(R"("type":"pre-restore")"));
  EXPECT_TRUE(readTextFile(emergency + "/backup.json").contains(R"("note":"Emergency backup before restore")"));
  // The emergency backup holds the project as it stood just before the restore, so the file that
  // the restore removed can still be found there.
  EXPECT_EQ(readTextFile(emergency + "/assets/added.txt"), "added");
}

// One way to spoil a finished backup, with the message the restore must give for it. The message
// leaves out the name of the exception, which the test puts in front.
struct Tamper {
  const char* name;
  std::function<void(const QString& backup)> change;
  const char* message;
};
// Found by gtest through the argument's namespace. It prints the case by its name where gtest
// would otherwise dump the bytes of the struct.
void PrintTo(const Tamper& c, std::ostream* out) { *out << c.name; }

class BackupIntegrityTest : public BackupTest, public ::testing::WithParamInterface<Tamper> {};

// Replaces every occurrence of `from`, so it should be text that occurs once. A failed ASSERT
// returns from this helper only: the test is marked as failed but the caller runs on.
void editMetadata(const QString& folder, const QByteArray& from, const QByteArray& to) {
  QByteArray text = readTextFile(folder + "/backup.json");
  ASSERT_TRUE(text.contains(from));
  writeTextFile(folder + "/backup.json", text.replace(from, to));
}

TEST_P(BackupIntegrityTest, RefusesABackupThatDoesNotMatchItsDigests) {
  const QString folder = backup(m_service);
  GetParam().change(folder);
  // Comes after the damage, so the live project differs from the backup and even a partly applied
  // restore would show.
  m_f.fill("live");
  const auto live = payload();
  try {
    blockingWait(m_service.restore(folder, m_f.package()));
    FAIL() << "restored a damaged backup";
  } catch (const BackupIntegrityException& error) {
    EXPECT_EQ(error.toString(), QString("BackupIntegrityException: ") + GetParam().message);
  }
  // Compared without taking out the recovery folder, unlike after an accepted restore: a refusal
  // must come before the restore writes anything at all.
  EXPECT_EQ(payload(), live);
  EXPECT_EQ(backups().size(), 1) << "no emergency backup for a refused restore";
}

// The changed contents keep their length ("database old" becomes "database 0ld"), so comparing
// sizes would not find them. In the cases with an added file every recorded digest still matches;
// they are caught only if the set of files is compared as well.
INSTANTIATE_TEST_SUITE_P(
    Backups, BackupIntegrityTest,
    ::testing::Values(
        Tamper{"NoMetadata", [](const QString& b) { QFile::remove(b + "/backup.json"); }, "Backup is incomplete"},
        Tamper{"NoDatabase", [](const QString& b) { QFile::remove(b + "/project.db"); }, "Backup is incomplete"},
        Tamper{"MetadataNotAnObject", [](const QString& b) { writeTextFile(b + "/backup.json", "[]"); },
               "Invalid backup metadata"},
        Tamper{"MetadataNotJson", [](const QString& b) { writeTextFile(b + "/backup.json", "{"); },
               "Invalid backup metadata"},
        Tamper{"DatabaseChanged", [](const QString& b) { writeTextFile(b + "/project.db", "database 0ld"); },
               "Backup checksum mismatch"},
        Tamper{"WorkspaceByteChanged",
               [](const QString& b) { writeTextFile(b + "/workspaces/novel/w.json", "workspace 0ld"); },
               "Workspace backup checksum mismatch"},
        Tamper{"WorkspaceFileAdded", [](const QString& b) { writeTextFile(b + "/workspaces/x", "x"); },
               "Workspace backup checksum mismatch"},
        Tamper{"AssetFileAdded", [](const QString& b) { writeTextFile(b + "/assets/x", "x"); },
               "Asset backup checksum missing or mismatched; live project unchanged"},
        Tamper{"AssetDigestsMissingWhileAssetsExist",
               [](const QString& b) {
                 QByteArray text = readTextFile(b + "/backup.json");
                 // Cuts the text before the assetFiles member and closes the object again. The
                 // result is valid JSON only because that member is the last one, and so the case
                 // reaches the digest check instead of failing as invalid metadata.
                 writeTextFile(b + "/backup.json", text.left(text.indexOf(",\"assetFiles\"")) + "}");
               },
               "Asset backup checksum missing or mismatched; live project unchanged"}),
    [](const ::testing::TestParamInfo<Tamper>& info) { return std::string(info.param.name); });

TEST_F(BackupTest, AnOlderBackupWithoutAssetsOrWorkspacesLeavesThoseFoldersAlone) {
  QDir(m_f.at("assets")).removeRecursively();
  QDir(m_f.at("workspaces")).removeRecursively();
  const QString folder = backup(m_service);
  // Finds its text only because the assets folder was removed before the backup, which leaves the
  // digest map empty. Without the member the metadata says nothing of assets at all.
  editMetadata(folder, R"(,"assetFiles":{})", "");
  m_f.fill("new");

  blockingWait(m_service.restore(folder, m_f.package()));
  EXPECT_EQ(readTextFile(m_f.package().manifestFile()), "manifest old");
  EXPECT_EQ(readTextFile(m_f.package().databaseFile()), "database old");
  // The manifest and the database went back to "old" while these keep "new": an area that the
  // backup does not hold is left as it is, not emptied.
  EXPECT_EQ(readTextFile(m_f.at("assets/b.txt")), "b new");
  EXPECT_EQ(readTextFile(m_f.at("workspaces/novel/w.json")), "workspace new");
}

TEST_F(BackupTest, AFailedSwapPutsTheLiveProjectBack) {
  const QString folder = backup(m_service);
  m_f.fill("new");
  writeTextFile(m_f.at("assets/added.txt"), "added");
  const auto live = payload();

  QStringList placed;
  // The callback runs for each entity in place of the service's own placing step. It passes the
  // work on to placeStagedEntity until it reaches the database, where it throws as a failing disk
  // would.
  ProjectBackupService failing(m_clock, [&](const QString& liveEntity, const QString& staged) {
    // What a crash from here on would find: the way back to the project as
    // it was.
    const std::optional<RestoreStagingJournal> journal = RestoreStagingJournal::load(m_f.package());
    // Checked on every call, so the journal naming the emergency backup has to be on disk before
    // the first live entity is replaced.
    EXPECT_TRUE(journal && journal->emergencyBackup() == emergencyBesides(folder));
    if (liveEntity == m_f.package().databaseFile()) throw StateError("disk pulled");
    placeStagedEntity(liveEntity, staged);
    placed.push_back(QFileInfo(liveEntity).fileName());
  });
  try {
    blockingWait(failing.restore(folder, m_f.package()));
    FAIL() << "restore succeeded";
  } catch (const StateError& error) {
    EXPECT_EQ(error.message(), "disk pulled");
  }
  // The manifest had already been swapped when the database failed. The rollback therefore has
  // something to undo, and the comparison below proves that it did.
  EXPECT_EQ(placed, QStringList{"project.json"});
  auto after = payload();
  after.erase("recovery/");
  EXPECT_EQ(after, live) << "no staging entity, journal or displaced original is left";
}

TEST_F(BackupTest, AFailedRollbackNamesItsAreasAndTheEmergencyBackup) {
  const QString folder = backup(m_service);
  m_f.fill("new");
  QString emergency;
  ProjectBackupService failing(m_clock, [&](const QString& liveEntity, const QString& staged) {
    // By this call the manifest and the database are in place, so the rollback has both files and
    // folders to put back.
    if (liveEntity == m_f.package().assetsDirectory()) {
      // The emergency backup is made during the restore, so its folder can be found only from
      // inside the callback. The links planted in it lead out of the backup, which makes the
      // rollback fail for these two areas and no others.
      emergency = emergencyBesides(folder);
      QFile::link("/etc", emergency + "/assets/link");
      QFile::link("/etc", emergency + "/workspaces/link");
      throw StateError("disk pulled");
    }
    placeStagedEntity(liveEntity, staged);
  });
  try {
    blockingWait(failing.restore(folder, m_f.package()));
    FAIL() << "restore succeeded";
  } catch (const BackupRollbackException& error) {
    // The text has to give the areas that were not put back, the error that started it all and the
    // path of the emergency backup, since a user needs all three to repair the project by hand.
    EXPECT_EQ(error.toString(),
              "BackupRollbackException: restore failed and rollback is incomplete for assets, "
              "workspaces. Restore error: StateError: disk pulled. Emergency backup retained at " +
                  emergency);
    EXPECT_EQ(error.emergencyBackupPath(), emergency);
    ASSERT_EQ(error.failures().size(), 2u);
  }
  // The files the rollback could restore are back.
  EXPECT_EQ(readTextFile(m_f.package().manifestFile()), "manifest new");
  EXPECT_EQ(readTextFile(m_f.package().databaseFile()), "database new");
  // An incomplete rollback still clears up its working files: neither the temporary database nor
  // the restore journal stays.
  EXPECT_FALSE(QFile::exists(m_f.package().databaseFile() + ".tmp"));
  EXPECT_FALSE(QFile::exists(m_f.at("recovery/restore-staging.json")));
}

// A restore that passes the digest check and fails afterwards, together with the kind of file
// system error expected from it.
struct FailedRestore {
  const char* name;
  // What the fake drive reader reports as free, whatever the real disk has.
  std::int64_t freeBytes;
  // Damages the backup after it was made, in a way its digests accept.
  std::function<void(const PackageFixture&, const QString& backup)> damage;
  FileSystemErrorKind kind;
};
void PrintTo(const FailedRestore& c, std::ostream* out) { *out << c.name; }

class FailedRestoreTest : public BackupTest, public ::testing::WithParamInterface<FailedRestore> {};

TEST_P(FailedRestoreTest, LeavesNeitherStagedCopiesNorAnEmergencyBackupBehind) {
  const FailedRestore& c = GetParam();
  const QString folder = backup(m_service);
  c.damage(m_f, folder);
  // Comes after the damage, which changes the backup only, so that a restored file could be told
  // from a live one.
  m_f.fill("new");
  const auto live = payload();
  testing::FakeDriveSpaceReader space(c.freeBytes);
  // The empty second argument keeps the service's own placing step. The reader is passed as a
  // pointer and so is declared before the service, to outlive it.
  const ProjectBackupService service(m_clock, {}, &space);

  try {
    blockingWait(service.restore(folder, m_f.package()));
    FAIL() << "restore succeeded";
  } catch (const FileSystemException& error) {
    EXPECT_EQ(error.kind(), c.kind) << error.toString().toStdString();
  }
  auto after = payload();
  after.erase("recovery/");
  EXPECT_EQ(after, live);
  // Only the backup that the test made is left. An emergency backup is worth keeping only once the
  // live project has been touched, which did not happen here.
  EXPECT_EQ(backups(), QStringList{QFileInfo(folder).fileName()});
}

// A link leading out of the copied tree stops the copy of the staged
// workspaces half-way.
void linkOutOfTheBackup(const PackageFixture& f, const QString& backup) {
  writeTextFile(f.outside("elsewhere.txt"), "elsewhere");
  QFile::link(f.outside("elsewhere.txt"), backup + "/workspaces/zz-link.txt");
  // Records the digest of the file the link leads to, so the digest check accepts the backup and
  // the failure comes from the copy. The new entry goes first and ends in a comma, which is valid
  // JSON only because the map already holds novel/w.json.
  editMetadata(backup, R"("workspaceFiles":{)",
               (R"("workspaceFiles":{"zz-link.txt":")" + sha256Hex("elsewhere") + R"(",)").toUtf8());
}

// The first case has 100 bytes free, too few for the copies. The second has 10,000,000,000, so
// that lack of space cannot be what makes it fail.
INSTANTIATE_TEST_SUITE_P(
    Restores, FailedRestoreTest,
    ::testing::Values(FailedRestore{"NotEnoughSpaceForTheEmergencyBackupAndTheStagedCopies", 100,
                                    [](const PackageFixture&, const QString&) {}, FileSystemErrorKind::NoSpace},
                      FailedRestore{"StagingCopyFails", 10'000'000'000, linkOutOfTheBackup,
                                    FileSystemErrorKind::AccessDenied}),
    [](const ::testing::TestParamInfo<FailedRestore>& info) { return std::string(info.param.name); });

TEST_F(BackupTest, AFailedBackupRemovesItsFolder) {
  // Without the database the create fails, and the folder it had begun must not be taken for a
  // backup later.
  QFile::remove(m_f.package().databaseFile());
  EXPECT_THROW(backup(m_service), FileSystemException);
  EXPECT_TRUE(backups().isEmpty());
}

TEST_F(BackupTest, RemovesOnlyBackupsThatAreKnownToBeIncomplete) {
  const QString complete = QFileInfo(backup(m_service)).fileName();
  const QString root = m_f.package().backupDirectory();
  // Cut short before `backup.json` was in place.
  writeTextFile(root + "/0b7e6a54-7a3c-4c1e-9f5e-1d2c3b4a5f60/project.json", "manif");
  // A temporary metadata file does not count as backup.json, so this folder is as incomplete as
  // the one without any.
  writeTextFile(root + "/7d5e0c1a-2b3c-4d5e-8f90-a1b2c3d4e5f6/backup.json.tmp", "{\"id\":");
  // Not known to be incomplete: not named as a backup, a metadata file that
  // exists (damaged or not), files beside the backups.
  writeTextFile(root + "/notes/readme.txt", "mine");
  writeTextFile(root + "/5c6d7e8f-9a0b-4c1d-8e2f-3a4b5c6d7e8f/backup.json", "{\"id\":");
  writeTextFile(root + "/.prune-x.json", "{}");
  // Has a name like a backup's id but is a plain file, so the name alone must not be enough to
  // remove it.
  writeTextFile(root + "/1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d", "a file");

  EXPECT_EQ(ProjectBackupService::removeIncompleteBackups(m_f.package()), 2);
  // Hidden entries have to be asked for, or .prune-x.json would be missing from the list whether
  // it was kept or not.
  QStringList left = QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  QStringList kept{".prune-x.json", "1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d", "5c6d7e8f-9a0b-4c1d-8e2f-3a4b5c6d7e8f",
                   complete, "notes"};
  // The id of the complete backup is not known beforehand, so its place among the names is not
  // either; sorting both lists makes them comparable.
  left.sort();
  kept.sort();
  EXPECT_EQ(left, kept);
  // A second run finds nothing more to remove, so the cleanup can be repeated without harm.
  EXPECT_EQ(ProjectBackupService::removeIncompleteBackups(m_f.package()), 0);
}

}  // namespace
}  // namespace zelk
