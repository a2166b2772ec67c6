/*
 * Exercises the project registry against real files in a temporary folder, with a fake clock
 * behind its timestamps. Most tests put the folder into some state, through the service's upsert
 * and remove or by writing files directly, then call load and check both the returned models and
 * what is left on disk. Load does more than read: it restores a damaged list from its backup,
 * admits packages whose creation finished, and removes or sets aside leftovers. The order of setup
 * steps therefore matters, because an earlier upsert decides what the backup holds and whether a
 * marker is still there.
 */
#include "core/errors.h"
#include "core/platform/file_lock.h"
#include "database/project/project_database.h"
#include "project_store/persistence/project_paths.h"
#include "project_store/persistence/project_registry_service.h"
#include "project_store/project_package/project_manifest.h"
#include "project_store/project_package/project_package_service.h"
#include "support/async/blocking_wait.h"
#include "support/fake_clock.h"
#include "support/temp_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::readTextFile;
using testing::writeTextFile;

// Members are declared in dependency order: the service is built from the folder's path and keeps
// working with the clock, so both must come before it. GoogleTest builds a new fixture for each
// test, so no registry carries over between them.
class ProjectRegistryTest : public ::testing::Test {
 protected:
  QString at(const QString& relative) const { return m_dir.path() + "/" + relative; }
  QString registry() const { return at("projects.json"); }
  // Goes through load, so calling it also triggers the recovery, admission and clean-up that a
  // load performs. Tests use it as an action as well as a query, and the ids keep the order of the
  // list.
  QStringList ids() {
    QStringList result;
    for (const ProjectModel& model : blockingWait(m_service.load())) result.push_back(model.id());
    return result;
  }
  // Two calls with the same arguments give equal models because the dates are fixed, which lets
  // tests compare whole entries. The path follows from the id: "b" gives b.zelkproject directly
  // under the root, the folder name that packages use too.
  ProjectModel model(const QString& id, const QString& name = QStringLiteral("N")) const {
    return ProjectModel({.id = id,
                         .name = name,
                         .description = "",
                         .createdAt = DateTime::utcFromFields(2024, 1, 1),
                         .updatedAt = DateTime::utcFromFields(2024, 1, 1),
                         .lastOpenedAt = DateTime::utcFromFields(2024, 1, 1),
                         .localPath = at(id + ".zelkproject"),
                         .version = "0.1.0",
                         .thumbnailPath = std::nullopt,
                         .tags = {}});
  }
  QList<QByteArray> auditLines() const {
    // Each audit line ends in a newline, so the split leaves an empty piece at the end: "x\ny\n"
    // gives "x", "y" and "". That last piece is dropped to make the list size equal the number of
    // records.
    QList<QByteArray> lines = readTextFile(registry() + ".audit.log").split('\n');
    lines.removeLast();
    return lines;
  }

  QTemporaryDir m_dir;
  testing::FakeClock m_clock;
  ProjectRegistryService m_service{ProjectPaths::withRoot(m_dir.path()), m_clock};
};

TEST_F(ProjectRegistryTest, WritesTheRegistryAuditAndTombstones) {
  // Loading with no registry gives an empty list and must not create the file as a side effect.
  EXPECT_TRUE(ids().isEmpty());
  EXPECT_FALSE(QFile::exists(registry()));

  blockingWait(m_service.upsert(model("b")));
  // Compares the whole file, so key order, indentation, the explicit null and the final newline
  // are all part of the format being pinned. Only the root folder varies, filled in through %1.
  EXPECT_EQ(readTextFile(registry()), QString(R"({
  "schemaVersion": 1,
  "projects": [
    {
      "id": "b",
      "name": "N",
      "description": "",
      "createdAt": "2024-01-01T00:00:00.000Z",
      "updatedAt": "2024-01-01T00:00:00.000Z",
      "lastOpenedAt": "2024-01-01T00:00:00.000Z",
      "localPath": "%1/b.zelkproject",
      "version": "0.1.0",
      "thumbnailPath": null,
      "tags": []
    }
  ]
}
)").arg(m_dir.path()).toUtf8());
  blockingWait(m_service.upsert(model("a")));
  // Upserting a known id replaces the entry where it stands: b was added first and stays at index
  // 0 ahead of a, with its new name.
  blockingWait(m_service.upsert(model("b", "Renamed")));
  const std::vector<ProjectModel> entries = blockingWait(m_service.load());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], model("b", "Renamed"));
  EXPECT_EQ(entries[1], model("a"));

  blockingWait(m_service.remove("b"));
  EXPECT_EQ(ids(), QStringList{"a"});
  // Removing a project also records its id in a separate file, which later keeps a restored backup
  // from bringing the project back.
  EXPECT_EQ(readTextFile(registry() + ".removed.json"), "[\n  \"b\"\n]\n");
  const QString instance = ProjectRegistryService::instanceNonce(m_clock);
  const QByteArray prefix = "{\"ts\":\"2024-01-02T03:04:05.000Z\",\"instance\":\"" + instance.toUtf8() + "\",";
  const QList<QByteArray> lines = auditLines();
  ASSERT_EQ(lines.size(), 8);
  EXPECT_EQ(lines[0], prefix + "\"op\":\"save\",\"after\":1}");
  EXPECT_EQ(lines[1], prefix + "\"op\":\"upsert\",\"id\":\"b\",\"after\":1}");
  EXPECT_EQ(lines[6], prefix + "\"op\":\"save\",\"after\":1}");
  EXPECT_EQ(lines[7], prefix + "\"op\":\"remove\",\"id\":\"b\",\"after\":1}");

  // Adding a removed project again withdraws its tombstone. It was the only one, so the file
  // itself goes instead of staying behind as an empty list.
  blockingWait(m_service.upsert(model("b")));
  EXPECT_FALSE(QFile::exists(registry() + ".removed.json"));
}

TEST_F(ProjectRegistryTest, AuditLogKeepsItsLast500Lines) {
  QByteArray old;
  // Fills the log exactly to its limit. The upsert below appends a save and an upsert record,
  // making 502 lines, so the two oldest are dropped and the first one left is number 2.
  for (int i = 0; i < 500; ++i) old += "{\"old\":" + QByteArray::number(i) + "}\n";
  writeTextFile(registry() + ".audit.log", old);
  blockingWait(m_service.upsert(model("a")));
  const QList<QByteArray> lines = auditLines();
  ASSERT_EQ(lines.size(), 500);
  EXPECT_EQ(lines[0], "{\"old\":2}");
  EXPECT_TRUE(lines[499].contains("\"op\":\"upsert\""));
}

TEST_F(ProjectRegistryTest, UnreadableRegistryComesBackFromItsBackupWithoutTombstonedEntries) {
  blockingWait(m_service.upsert(model("a")));
  blockingWait(m_service.upsert(model("b")));
  blockingWait(m_service.upsert(model("c")));  // the backup now holds a and b
  // The 7 is not an id and must not spoil the list: b still counts as removed. The backup's a and
  // b therefore come back as a alone.
  writeTextFile(registry() + ".removed.json", "[\"b\", 7]");
  writeTextFile(registry(), "{ not json");
  EXPECT_EQ(ids(), QStringList{"a"});
  // The second load must find a repaired registry. Had the first one left the damage in place,
  // this load could set the file aside again and the count of one below would not hold.
  EXPECT_EQ(ids(), QStringList{"a"});
  EXPECT_EQ(readTextFile(registry() + ".removed.json"), "[\"b\", 7]");
  // The unreadable file is kept aside, not deleted.
  const QStringList aside = QDir(m_dir.path()).entryList({"projects.json.unreadable-*"});
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(readTextFile(at(aside[0])), "{ not json");

  // This is valid JSON but an array, so it counts as unreadable just like broken text. With the
  // backup gone too, load has nothing to restore from and must throw instead of returning an empty
  // list.
  writeTextFile(registry(), "[]");
  QFile::remove(registry() + ".bak");
  try {
    blockingWait(m_service.load());
    FAIL() << "an unreadable registry without backup was read";
  } catch (const ProjectRegistryUnreadableException& error) {
    EXPECT_EQ(error.toString(), "ProjectRegistryUnreadableException: registry at " + registry() +
                                    " is not a readable project registry (FormatException: Project registry must be "
                                    "a JSON object)");
  }
}

TEST_F(ProjectRegistryTest, OtherSchemaVersionIsRefusedUntouched) {
  writeTextFile(registry(), "{\"schemaVersion\": 2, \"projects\": []}");
  // A backup of the supported version is placed beside the registry to show that it is not used.
  // An unknown schema version is not damage, so load reports it and leaves the file byte for byte
  // as it was.
  writeTextFile(registry() + ".bak", "{\"schemaVersion\": 1}");
  try {
    blockingWait(m_service.load());
    FAIL() << "a registry of another version was read";
  } catch (const FormatException& error) {
    EXPECT_EQ(error.message(), "Unsupported project registry schema version: 2");
  }
  EXPECT_EQ(readTextFile(registry()), "{\"schemaVersion\": 2, \"projects\": []}");
}

TEST_F(ProjectRegistryTest, AdmitsPackagesWhoseCreationFinishedOnDisk) {
  const ProjectPackageService packages(m_dir.path(), m_clock);
  const ProjectPackage registered = blockingWait(packages.create("", "Known"));
  blockingWait(m_service.upsert(model(registered.projectId())));
  // The upsert itself takes the creation marker away, which is why the marker has to be written
  // again below to imitate a crash.
  EXPECT_FALSE(QFile::exists(registered.creationMarkerFile()));
  // A marker left behind by a crash after registering is only cleared.
  writeTextFile(registered.creationMarkerFile(), readTextFile(registered.manifestFile()));
  const ProjectPackage created = blockingWait(packages.create("D", "Saga"));
  const ProjectPackage mismatched = blockingWait(packages.create("", "Renamed folder"));
  const QString wrongFolder = at("other-id.zelkproject");
  // The manifest still names the original project id while the folder now says other-id. The
  // package is therefore not admitted, and its marker stays where it was.
  QDir().rename(mismatched.root(), wrongFolder);

  // Separates the time of creation from the time of admission. Without the step, the two checks on
  // updatedAt and createdAt below could not both hold.
  m_clock.advanceMilliseconds(5000);
  const std::vector<ProjectModel> entries = blockingWait(m_service.load());
  ASSERT_EQ(entries.size(), 2u);
  // The registered project keeps index 0 and the admitted one is appended after it.
  const ProjectModel& admitted = entries[1];
  EXPECT_EQ(admitted.id(), created.projectId());
  EXPECT_EQ(admitted.name(), "Saga");
  EXPECT_EQ(admitted.description(), "D");
  EXPECT_EQ(admitted.localPath(), created.root());
  EXPECT_EQ(admitted.version(), "1.2.0-rc.1");
  EXPECT_EQ(admitted.updatedAt(), m_clock.nowUtc());
  EXPECT_NE(admitted.createdAt(), m_clock.nowUtc());
  EXPECT_FALSE(QFile::exists(created.creationMarkerFile()));
  EXPECT_FALSE(QFile::exists(registered.creationMarkerFile()));
  EXPECT_TRUE(QFile::exists(wrongFolder + "/creation-in-progress.marker"));
  // Admission happens once: a further load does not add the same package again.
  EXPECT_EQ(blockingWait(m_service.load()).size(), 2u);
}

// The states a creation killed part-way leaves, and look-alikes that must
// stay: only a package that provably holds nothing but an unfinished
// creation goes.
TEST_F(ProjectRegistryTest, RemovesPackagesWhoseCreationWasCutShortAndNothingElse) {
  // The marker and the finished manifest carry the same text, so this serves for both, and cutting
  // it short gives a half-written file.
  const auto manifestOf = [&](const QString& id) {
    return ProjectManifest({.projectId = id,
                            .name = "Cut",
                            .description = "",
                            .createdAt = m_clock.nowUtc(),
                            .updatedAt = m_clock.nowUtc(),
                            .applicationVersion = "1.2.0-rc.1",
                            .projectVersion = "1.2.0-rc.1",
                            .tags = {}})
        .toJsonText()
        .toUtf8();
  };
  // Creation's own steps up to the database; `id` names the folder.
  const auto upToTheDatabase = [&](const QString& id) {
    const QString folder = at(id + ".zelkproject");
    writeTextFile(folder + "/creation-in-progress.marker", manifestOf(id));
    for (const QString& relative : ProjectPackageService::creationFolders()) QDir().mkpath(folder + "/" + relative);
    writeTextFile(folder + "/database/project.db", "SQLite format 3");
    return folder;
  };
  struct Case {
    const char* id;
    std::function<void(const QString& id)> make;
    bool removed;
  };
  // Declared outside the cases so that the lock is still held when load runs. A lock local to the
  // lambda would be released as soon as that case had been set up.
  std::optional<FileLock> running;
  const std::vector<Case> cases = {
      {"bare-folder", [&](const QString& id) { QDir().mkpath(at(id + ".zelkproject")); }, true},
      {"cut-marker",
       [&](const QString& id) { writeTextFile(at(id + ".zelkproject/creation-in-progress.marker"), "{\n  \"for"); },
       true},
      {"some-folders",
       [&](const QString& id) {
         writeTextFile(at(id + ".zelkproject/creation-in-progress.marker"), manifestOf(id));
         QDir().mkpath(at(id + ".zelkproject/manifest"));
         QDir().mkpath(at(id + ".zelkproject/database"));
       },
       true},
      {"no-manifest", [&](const QString& id) { upToTheDatabase(id); }, true},
      {"cut-manifest",
       [&](const QString& id) {
         // Forty characters end inside the JSON, so the manifest does not parse and the creation
         // still counts as unfinished.
         writeTextFile(upToTheDatabase(id) + "/manifest/project.json", manifestOf(id).left(40));
       },
       true},
      {"user-file",
       [&](const QString& id) { writeTextFile(upToTheDatabase(id) + "/assets/images/mine.png", "png"); }, false},
      {"link",
       [&](const QString& id) { QFile::link(at("elsewhere"), upToTheDatabase(id) + "/assets/elsewhere"); }, false},
      {"whole-manifest-no-database",
       [&](const QString& id) {
         // The reverse of the cut manifest: the manifest is complete but the database is missing.
         // A whole manifest is enough to keep the folder, yet the package is not admitted to the
         // list either.
         const QString folder = upToTheDatabase(id);
         writeTextFile(folder + "/manifest/project.json", manifestOf(id));
         QFile::remove(folder + "/database/project.db");
       },
       false},
      {"other-project-marker",
       [&](const QString& id) {
         // Replaces the marker with one naming a different project, so it no longer proves that
         // this folder is an unfinished creation of its own.
         writeTextFile(upToTheDatabase(id) + "/creation-in-progress.marker", manifestOf("someone-else"));
       },
       false},
      {"no-marker",
       [&](const QString& id) { QFile::remove(upToTheDatabase(id) + "/creation-in-progress.marker"); }, false},
      {"registered",
       [&](const QString& id) {
         upToTheDatabase(id);
         // The upsert has to come before the marker is written, since registering a project clears
         // its marker.
         blockingWait(m_service.upsert(model(id)));
         writeTextFile(at(id + ".zelkproject/creation-in-progress.marker"), manifestOf(id));
       },
       false},
      {"still-being-created",
       [&](const QString& id) {
         const QString folder = upToTheDatabase(id);
         // Keeps the lock returned by the write, which marks the creation as still running. On
         // disk this folder matches no-manifest, so the held lock is what makes the difference
         // between keeping and removing it.
         running.emplace(FileLock::writeSynced(folder + "/creation-in-progress.marker", manifestOf(id)));
       },
       false},
  };
  for (const Case& c : cases) c.make(c.id);

  const std::vector<ProjectModel> entries = blockingWait(m_service.load());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].id(), "registered");
  for (const Case& c : cases) {
    EXPECT_EQ(QFile::exists(at(QString(c.id) + ".zelkproject")), !c.removed) << c.id;
  }
  EXPECT_TRUE(QFile::exists(at("still-being-created.zelkproject/creation-in-progress.marker")));
  EXPECT_TRUE(QFile::exists(at("user-file.zelkproject/assets/images/mine.png")));
}

// A portable import registered its copy, was killed before it took its
// marker away, and then the list was damaged before its next save: the list
// comes back from a backup older than the copy, and no record names it. The
// copy the user kept is set aside and said so, never deleted; so is one found
// while the list is rebuilt from nothing.
TEST_F(ProjectRegistryTest, ARecoveredListDeletesNoCopyItCannotAccountFor) {
  struct Case {
    const char* name;
    std::function<void()> damage;
  };
  const std::vector<Case> cases = {
      {"damaged list", [&] { writeTextFile(registry(), "{ \"schemaVersion\": 1, \"proj"); }},
      {"list gone",
       [&] {
         QFile::remove(registry());
         QFile::remove(registry() + ".bak");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so the root is emptied and made again; otherwise the copy set
    // aside by the first case would be counted in the second.
    ASSERT_TRUE(QDir(m_dir.path()).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(m_dir.path()));
    blockingWait(m_service.upsert(model("a")));
    blockingWait(m_service.upsert(model("b")));  // the backup now holds a
    const QString copy = at("copy.zelkproject");
    writeTextFile(copy + "/manifest/project.json", "{\"projectId\":\"copy\"}");
    writeTextFile(copy + "/database/project.db", "the user's manuscript");
    // Registered while the import still held its marker, then killed.
    blockingWait(m_service.upsert(model("copy")));
    writeTextFile(copy + "/" + ProjectRegistryService::kImportMarkerName, "");
    // Removes the audit records that mention the copy, leaving no trace that it was ever
    // registered. It also means the set-aside record checked below was written by the loads that
    // follow.
    QFile::remove(registry() + ".audit.log");
    c.damage();

    ids();
    // A second load must leave the set-aside folder alone, neither deleting it nor moving it
    // again.
    ids();
    // The pattern matches both the original name and a set-aside one, so a count of one means the
    // copy exists exactly once; the prefix check then tells which of the two it is.
    const QStringList kept = QDir(m_dir.path()).entryList({"copy.zelkproject*"}, QDir::Dirs);
    ASSERT_EQ(kept.size(), 1) << "the copy is gone";
    EXPECT_TRUE(kept[0].startsWith("copy.zelkproject.set-aside-")) << kept[0].toStdString();
    EXPECT_EQ(readTextFile(at(kept[0] + "/database/project.db")), "the user's manuscript");
    const QList<QByteArray> audit = auditLines();
    EXPECT_TRUE(std::any_of(audit.begin(), audit.end(), [](const QByteArray& line) {
      return line.contains("\"op\":\"set-aside\",\"id\":\"copy\"");
    })) << "the audit says so";
  }
}

// A registry load while a project is being created, from this or another
// instance, leaves the package alone; the creation ends and is admitted.
TEST_F(ProjectRegistryTest, APackageBeingCreatedSurvivesALoad) {
  QStringList seen;
  const ProjectPackageService packages(m_dir.path(), m_clock, ProjectPackageService::kApplicationVersion,
                                       [&](const QString& databaseFile) {
                                         // Runs a load in the middle of creation, at the point
                                         // where the package is about to get its database. The
                                         // list must come back empty, because the unfinished
                                         // package may not be admitted yet.
                                         seen = ids();
                                         EXPECT_TRUE(QFile::exists(QFileInfo(databaseFile).absolutePath()));
                                         // The callback takes the place of the database step, so
                                         // it has to create the file itself for the creation to
                                         // complete.
                                         createProjectDatabase(databaseFile);
                                       });
  const ProjectPackage created = blockingWait(packages.create("", "Saga"));
  EXPECT_TRUE(seen.isEmpty());
  EXPECT_TRUE(QFile::exists(created.manifestFile()));
  EXPECT_EQ(ids(), QStringList{created.projectId()});
}

TEST(ProjectRegistryService, NeedsPaths) {
  testing::FakeClock clock;
  // Constructing the service without paths is allowed; the missing root is reported only when load
  // needs it.
  ProjectRegistryService service(std::nullopt, clock);
  try {
    blockingWait(service.load());
    FAIL() << "loaded without paths";
  } catch (const StateError& error) {
    EXPECT_EQ(error.message(), "ProjectRegistryService requires rootDirectory or paths");
  }
}

}  // namespace
}  // namespace zelk
