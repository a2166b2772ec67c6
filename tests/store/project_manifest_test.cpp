/*
 * Pins the text form of the project manifest, the way older or looser forms are read, and the
 * repair of a damaged manifest from its backup. The tests share one chain: sample() supplies a
 * manifest, the writer stores it and turns the file before it into .bak, and readWithFallback
 * turns to that .bak when the manifest cannot be parsed. Text that parses but carries a newer
 * schema version is refused and not set aside as damaged. The last test goes the same way through
 * the loading of the registry.
 */
#include "core/errors.h"
#include "project_store/persistence/project_registry_service.h"
#include "project_store/project_package/project_manifest.h"
#include "project_store/project_package/project_manifest_writer.h"
#include "project_store/project_package/project_package_service.h"
#include "support/async/blocking_wait.h"
#include "support/fake_clock.h"
#include "support/temp_folders.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::readTextFile;
using testing::writeTextFile;

// The two times differ by nine microseconds: createdAt ends in whole milliseconds and updatedAt
// does not, so one sample covers both written forms, .008Z and .008009Z. The name is a parameter
// so that tests can tell one written version from the next.
ProjectManifest sample(const QString& name = QStringLiteral("Nordlicht")) {
  return ProjectManifest({.projectId = QStringLiteral("p-1"),
                          .name = name,
                          .description = QStringLiteral("Saga · eins"),
                          .createdAt = DateTime::utcFromFields(2024, 3, 4, 5, 6, 7, 8),
                          .updatedAt = DateTime::fromMicrosecondsSinceEpoch(1'709'528'767'008'009, true),
                          .applicationVersion = QStringLiteral("1.2.0-rc.1"),
                          .projectVersion = QStringLiteral("1.2.0-rc.1"),
                          .tags = {QStringLiteral("noir")}});
}

TEST(ProjectManifest, WritesTheFileFormAndReadsItBack) {
  const ProjectManifest manifest = sample();
  // Comparing the text fixes the order of the keys, the indentation and the missing final newline
  // as well as the values.
  EXPECT_EQ(manifest.toJsonText(), QStringLiteral(R"({
  "format": "zelkproject",
  "schemaVersion": 16,
  "projectId": "p-1",
  "name": "Nordlicht",
  "description": "Saga · eins",
  "createdAt": "2024-03-04T05:06:07.008Z",
  "updatedAt": "2024-03-04T05:06:07.008009Z",
  "application": {
    "name": "Zelk Talvenor Studio",
    "version": "1.2.0-rc.1"
  },
  "database": {
    "file": "database/project.db"
  },
  "assets": {
    "root": "assets"
  },
  "projectVersion": "1.2.0-rc.1",
  "tags": [
    "noir"
  ]
})"));
  EXPECT_EQ(ProjectManifest::fromJson(manifest.toJson()).toJsonText(), manifest.toJsonText());
}

TEST(ProjectManifest, ReadsOlderAndLooserForms) {
  // Holds only the name and the two times, so that whatever a case does not add shows the reader's
  // default.
  const Json base = {{"name", "N"}, {"createdAt", "2024-01-01T00:00:00.000Z"}, {"updatedAt", "2024-01-01T00:00:00.000Z"}};
  struct Case {
    const char* label;
    Json extra;
    int schemaVersion;
    const char* id;
    const char* databaseFile;
    const char* applicationVersion;
    const char* projectVersion;
  };
  // Without a schemaVersion, or with null, the version is 1 and the database file is project.db;
  // at version 16 an empty database object gives database/project.db instead. The older keys "id"
  // and "version" stand in for projectId and projectVersion. A project version that is absent or
  // null becomes 0.1.0, and an absent application version becomes "unknown".
  const std::vector<Case> cases = {
      {"older keys", {{"id", "old"}, {"version", "0.9.0"}}, 1, "old", "project.db", "unknown", "0.9.0"},
      {"database as text", {{"projectId", "a"}, {"database", "db/x.db"}}, 1, "a", "db/x.db", "unknown", "0.1.0"},
      {"empty database object",
       {{"projectId", "a"}, {"database", Json::object()}, {"schemaVersion", 16}, {"application", {{"version", "2"}}}},
       16, "a", "database/project.db", "2", "0.1.0"},
      {"nulls", {{"projectId", "a"}, {"schemaVersion", nullptr}, {"projectVersion", nullptr}, {"tags", nullptr}},
       1, "a", "project.db", "unknown", "0.1.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Json json = base;
    json.update(c.extra);
    const ProjectManifest manifest = ProjectManifest::fromJson(json);
    EXPECT_EQ(manifest.schemaVersion(), c.schemaVersion);
    EXPECT_EQ(manifest.projectId(), QString::fromUtf8(c.id));
    EXPECT_EQ(manifest.databaseFile(), QString::fromUtf8(c.databaseFile));
    EXPECT_EQ(manifest.applicationVersion(), QString::fromUtf8(c.applicationVersion));
    EXPECT_EQ(manifest.projectVersion(), QString::fromUtf8(c.projectVersion));
    EXPECT_EQ(manifest.description(), QString());
    EXPECT_TRUE(manifest.tags().isEmpty());
  }
}

TEST(ProjectManifest, RefusesNewerVersionsAndWrongTypes) {
  Json json = sample().toJson();
  // One above the 16 that toJson writes, the smallest version that has to be refused.
  json["schemaVersion"] = 17;
  try {
    ProjectManifest::fromJson(json);
    FAIL() << "a newer manifest was read";
  } catch (const FormatException& error) {
    EXPECT_EQ(error.message(), QStringLiteral("Unsupported project manifest schema version: 17"));
  }
  // Each pair spoils one key of an otherwise valid manifest, so the exception can only come from
  // that key. A null name is refused although null tags and versions are accepted above, and the
  // text "16" does not pass for the number.
  for (const auto& [key, value] : std::vector<std::pair<std::string, Json>>{
           {"name", nullptr}, {"projectId", 5}, {"tags", Json::array({1})}, {"createdAt", "yesterday"},
           {"application", "x"}, {"schemaVersion", "16"}}) {
    SCOPED_TRACE(key);
    Json broken = sample().toJson();
    broken[key] = value;
    EXPECT_THROW(ProjectManifest::fromJson(broken), FormatException);
  }
}

TEST(ProjectManifestWriter, SecondWriteKeepsTheFirstAsBackup) {
  QTemporaryDir dir;
  const ProjectPackage package(QStringLiteral("p-1"), dir.filePath("p-1.zelkproject"));
  const ProjectManifestWriter writer(package);
  // The first write finds no earlier manifest, so there is nothing to keep as .bak.
  writer.write(sample(QStringLiteral("First")));
  EXPECT_FALSE(QFile::exists(package.manifestFile() + ".bak"));
  writer.write(sample(QStringLiteral("Second")));
  EXPECT_EQ(readTextFile(package.manifestFile()), sample(QStringLiteral("Second")).toJsonText().toUtf8());
  EXPECT_EQ(readTextFile(package.manifestFile() + ".bak"), sample(QStringLiteral("First")).toJsonText().toUtf8());
  EXPECT_FALSE(QFile::exists(package.manifestFile() + ".tmp"));
}

// The files beside the manifest whose names begin with `prefix`.
QStringList besideManifest(const ProjectPackage& package, const QString& prefix) {
  // Gives bare file names, so a caller that reads one has to put the manifest directory in front.
  return QDir(package.manifestDirectory()).entryList({prefix + "*"}, QDir::Files);
}

struct Damage {
  const char* name;
  QByteArray manifest;
};
// GoogleTest finds this overload through the namespace of Damage, so the two must stay together.
// Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Damage& c, std::ostream* out) { *out << c.name; }

class ManifestFallbackTest : public ::testing::TestWithParam<Damage> {
 protected:
  // Leaves "Second" in the manifest and "First" in its .bak before each test. m_package takes its
  // path from m_dir and so has to be declared after it.
  ManifestFallbackTest() {
    const ProjectManifestWriter writer(m_package);
    writer.write(sample(QStringLiteral("First")));
    writer.write(sample(QStringLiteral("Second")));
  }
  QTemporaryDir m_dir;
  ProjectPackage m_package{QStringLiteral("p-1"), m_dir.filePath("p-1.zelkproject")};
};

TEST_P(ManifestFallbackTest, AManifestThatCannotBeParsedGivesWayToItsBackupAndIsKept) {
  writeTextFile(m_package.manifestFile(), GetParam().manifest);
  // "First" can only come from the backup, as "Second" was written last.
  EXPECT_EQ(ProjectManifest::readWithFallback(m_package.manifestFile()).name(), "First");
  // The fallback repairs the file too: the manifest now holds the backup's text, so the next read
  // needs no fallback.
  EXPECT_EQ(readTextFile(m_package.manifestFile()), sample(QStringLiteral("First")).toJsonText().toUtf8());
  // The damaged bytes are kept in exactly one file beside the manifest, whose name goes on after
  // the prefix.
  const QStringList aside = besideManifest(m_package, "project.json.unreadable-");
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(readTextFile(m_package.manifestDirectory() + "/" + aside.front()), GetParam().manifest);
  EXPECT_TRUE(besideManifest(m_package, "project.json.tmp").isEmpty());
}

TEST_P(ManifestFallbackTest, WithoutAUsableBackupNothingChanges) {
  writeTextFile(m_package.manifestFile(), GetParam().manifest);
  // With the backup damaged in the same way there is nothing to restore from, so the manifest must
  // stay in its place rather than be set aside.
  writeTextFile(m_package.manifestFile() + ".bak", GetParam().manifest);
  EXPECT_THROW(ProjectManifest::readWithFallback(m_package.manifestFile()), FormatException);
  EXPECT_EQ(readTextFile(m_package.manifestFile()), GetParam().manifest);
  EXPECT_TRUE(besideManifest(m_package, "project.json.unreadable-").isEmpty());
}

// Covers an empty file, an object cut off inside a string, and valid JSON whose top level is an
// array, which counts as damaged too. The names become part of the test names, so they must be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Damages, ManifestFallbackTest,
                         ::testing::Values(Damage{"Empty", ""}, Damage{"CutShort", "{\n  \"format\": \"zelk"},
                                           Damage{"NotAnObject", "[\"p-1\"]"}),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST(ProjectManifest, AManifestThatParsesIsNeverReplacedByItsBackup) {
  QTemporaryDir dir;
  const ProjectPackage package(QStringLiteral("p-1"), dir.filePath("p-1.zelkproject"));
  const ProjectManifestWriter writer(package);
  writer.write(sample(QStringLiteral("First")));
  // Written by a newer version of the app: not damaged, only not for us.
  Json newer = sample(QStringLiteral("Second")).toJson();
  newer["schemaVersion"] = 17;
  writeTextFile(package.manifestFile(), QByteArray::fromStdString(newer.dump()));
  // Both calls read the same file: the typed read refuses version 17, while the read of the plain
  // JSON hands it over, because the text itself parses.
  EXPECT_THROW(ProjectManifest::readWithFallback(package.manifestFile()), FormatException);
  EXPECT_EQ(ProjectManifest::readJsonWithFallback(package.manifestFile())["schemaVersion"], 17);
  EXPECT_TRUE(besideManifest(package, "project.json.unreadable-").isEmpty());
}

TEST(ProjectManifest, RegistryAdmissionFallsBackToTheManifestBackup) {
  QTemporaryDir dir;
  testing::FakeClock clock;
  const ProjectPackageService packages(dir.path(), clock);
  // A creation that finished on disk but never reached the registry, whose
  // manifest was then cut short by a later write.
  const ProjectPackage created = blockingWait(packages.create("D", "Saga"));
  const QByteArray manifest = readTextFile(created.manifestFile());
  writeTextFile(created.manifestFile() + ".bak", manifest);
  // Twenty bytes end well before the closing brace, so the manifest cannot be parsed and only the
  // .bak still tells the project's id.
  writeTextFile(created.manifestFile(), manifest.left(20));

  ProjectRegistryService registry(ProjectPaths::withRoot(dir.path()), clock);
  const std::vector<ProjectModel> entries = blockingWait(registry.load());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries.front().id(), created.projectId());
  // Loading the registry repairs the package on the way: the full manifest is back and the cut one
  // is set aside.
  EXPECT_EQ(readTextFile(created.manifestFile()), manifest);
  EXPECT_EQ(besideManifest(created, "project.json.unreadable-").size(), 1);
}

}  // namespace
}  // namespace zelk
