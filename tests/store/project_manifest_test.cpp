#include "core/errors.h"
#include "core/project_package/project_manifest.h"
#include "core/project_package/project_manifest_writer.h"
#include "support/temp_folders.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelk {
namespace {

using testing::readTextFile;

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
  json["schemaVersion"] = 17;
  try {
    ProjectManifest::fromJson(json);
    FAIL() << "a newer manifest was read";
  } catch (const FormatException& error) {
    EXPECT_EQ(error.message(), QStringLiteral("Unsupported project manifest schema version: 17"));
  }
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
  writer.write(sample(QStringLiteral("First")));
  EXPECT_FALSE(QFile::exists(package.manifestFile() + ".bak"));
  writer.write(sample(QStringLiteral("Second")));
  EXPECT_EQ(readTextFile(package.manifestFile()), sample(QStringLiteral("Second")).toJsonText().toUtf8());
  EXPECT_EQ(readTextFile(package.manifestFile() + ".bak"), sample(QStringLiteral("First")).toJsonText().toUtf8());
  EXPECT_FALSE(QFile::exists(package.manifestFile() + ".tmp"));
}

}  // namespace
}  // namespace zelk
