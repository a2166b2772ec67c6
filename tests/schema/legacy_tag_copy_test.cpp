#include "database/project/migrations/legacy_tag_copy.h"

#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

namespace zelk {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// A version-14 shaped database in memory: the asset register and the first
// form of tags, plus the two tag tables that the upgrade creates before it
// copies.
class LegacyTagCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &m_db), SQLITE_OK);
    exec(R"(CREATE TABLE "assets" ("id" TEXT NOT NULL, "project_id" TEXT NOT NULL, PRIMARY KEY ("id"));)");
    exec(R"(CREATE TABLE "asset_tags" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,)"
         R"( "asset_id" TEXT NOT NULL, "tag" TEXT NOT NULL);)");
    exec(R"(CREATE TABLE "tags" ("id" TEXT NOT NULL, "project_id" TEXT NOT NULL, "name" TEXT NOT NULL,)"
         R"( PRIMARY KEY ("id"));)");
    exec(R"(CREATE TABLE "asset_tag_links" ("asset_id" TEXT NOT NULL, "tag_id" TEXT NOT NULL,)"
         R"( PRIMARY KEY ("asset_id", "tag_id"));)");
  }
  void TearDown() override { sqlite3_close(m_db); }

  void exec(const std::string& sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message);
    const std::string text = message ? message : "";
    sqlite3_free(message);
    ASSERT_EQ(rc, SQLITE_OK) << text << "\n" << sql;
  }

  void addAsset(const std::string& id, const std::string& projectId) {
    bindAndRun("INSERT INTO assets (id, project_id) VALUES (?, ?)", {id, projectId});
  }
  void addLegacyTag(const std::string& assetId, const std::string& tag) {
    bindAndRun("INSERT INTO asset_tags (asset_id, tag) VALUES (?, ?)", {assetId, tag});
  }

  void runCopy() {
    for (const char* statement : kLegacyTagCopyStatements) exec(statement);
  }

  Rows query(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
    Rows rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)));
      }
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    return rows;
  }

 private:
  void bindAndRun(const char* sql, const std::vector<std::string>& values) {
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr), SQLITE_OK);
    for (int i = 0; i < static_cast<int>(values.size()); ++i) {
      sqlite3_bind_text(statement, i + 1, values[i].c_str(), -1, SQLITE_TRANSIENT);
    }
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
  }

  sqlite3* m_db = nullptr;
};

TEST_F(LegacyTagCopyTest, CopiesOneTagPerAssetAndNormalisedText) {
  addAsset("a1", "p1");
  addAsset("a2", "p1");
  addAsset("b1", "p2");
  // Case and surrounding spaces collapse; a blank tag is not copied.
  addLegacyTag("a1", "Hero ");
  addLegacyTag("a1", "hero");
  addLegacyTag("a1", "   ");
  // The same text on another asset is a tag of its own.
  addLegacyTag("a2", " HERO");
  addLegacyTag("b1", "Villain");
  // SQLite folds only ASCII letters and strips only spaces: the capital Ä and
  // the tab stay part of the text, and so of the id.
  addLegacyTag("a2", "ÄRGER");
  addLegacyTag("a2", "\tquiet");
  // A tag of an asset that no longer exists gets a link but no tag row.
  addLegacyTag("gone", "Lost");

  runCopy();

  EXPECT_EQ(query("SELECT id, project_id, name FROM tags ORDER BY id"),
            (Rows{{"legacy_a1_hero", "p1", "hero"},
                  {"legacy_a2_\tquiet", "p1", "\tquiet"},
                  {"legacy_a2_hero", "p1", "hero"},
                  {"legacy_a2_Ärger", "p1", "Ärger"},
                  {"legacy_b1_villain", "p2", "villain"}}));
  EXPECT_EQ(query("SELECT asset_id, tag_id FROM asset_tag_links ORDER BY asset_id, tag_id"),
            (Rows{{"a1", "legacy_a1_hero"},
                  {"a2", "legacy_a2_\tquiet"},
                  {"a2", "legacy_a2_hero"},
                  {"a2", "legacy_a2_Ärger"},
                  {"b1", "legacy_b1_villain"},
                  {"gone", "legacy_gone_lost"}}));
  EXPECT_EQ(query("SELECT count(*) FROM asset_tags"), (Rows{{"8"}})) << "the legacy rows stay";
}

TEST_F(LegacyTagCopyTest, RunningAgainChangesNothing) {
  addAsset("a1", "p1");
  addLegacyTag("a1", "Hero");
  addLegacyTag("gone", "Lost");
  // A tag id that already exists keeps its row as it is.
  exec("INSERT INTO tags (id, project_id, name) VALUES ('legacy_a1_hero', 'p1', 'Renamed')");

  runCopy();
  runCopy();

  EXPECT_EQ(query("SELECT id, project_id, name FROM tags"), (Rows{{"legacy_a1_hero", "p1", "Renamed"}}));
  EXPECT_EQ(query("SELECT asset_id, tag_id FROM asset_tag_links ORDER BY asset_id"),
            (Rows{{"a1", "legacy_a1_hero"}, {"gone", "legacy_gone_lost"}}));
}

}  // namespace
}  // namespace zelk
