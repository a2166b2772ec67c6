// Text and JSON forms of rows compared as exact strings, the shapes of the
// columns that only upgraded files carry, and the one computed default.
#include "database/project/tables/ai_generation.h"
#include "database/project/tables/ai_usage_catalog_reviews.h"
#include "database/project/tables/asset_relations.h"
#include "database/project/tables/assets.h"
#include "database/project/tables/character_identity_profiles.h"
#include "database/project/tables/creatures.h"
#include "database/project/tables/table_registry.h"
#include "database/project/tables/timeline_clips.h"
#include "core/time/clock.h"
#include "database/sql/database.h"
#include "database/sql/row_json.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

// Fixes the moment by its UTC fields, then turns it into a local time. The expected texts repeat
// the same hours, so they hold where the local zone is UTC.
DateTime utc(int y, int mo, int d, int h, int mi, int s) { return DateTime::utcFromFields(y, mo, d, h, mi, s).toLocal(); }

TEST(RowForms, TextFormsNameTheRowAndEveryField) {
  // Covers the two kinds of nothing: an empty description leaves its place blank, while an absent
  // thumbnail or opening time is written as null.
  const db::Asset asset("a1", "p1", "Aria", "", "character", "1.0.0", std::nullopt, true, utc(2024, 3, 1, 10, 0, 0),
                        utc(2024, 3, 1, 11, 30, 15), std::nullopt);
  EXPECT_EQ(asset.toString(),
            "Asset(id: a1, projectId: p1, name: Aria, description: , type: character, version: 1.0.0, "
            "thumbnailPath: null, favorite: true, createdAt: 2024-03-01 10:00:00.000, "
            "updatedAt: 2024-03-01 11:30:15.000, lastOpenedAt: null)");

  // The text begins with AssetRelation, without the Row of the class name; the two row classes
  // below do the same.
  const db::AssetRelationRow relation("r1", "p1", "a1", "a2", "uses", "manual", utc(2024, 3, 1, 10, 0, 0));
  EXPECT_EQ(relation.toString(),
            "AssetRelation(id: r1, projectId: p1, sourceAssetId: a1, targetAssetId: a2, relationType: uses, "
            "relationOrigin: manual, createdAt: 2024-03-01 10:00:00.000)");

  const db::CharacterIdentityProfileRow profile("c1", true, false, false, true, false, false, true, "keep the scar");
  EXPECT_EQ(profile.toString(),
            "CharacterIdentityProfile(characterId: c1, faceLock: true, hairLock: false, bodyLock: false, "
            "colorLock: true, outfitLock: false, weaponLock: false, accessoryLock: true, notes: keep the scar)");

  // Whole seconds keep their decimal, 0.0 and 1.0, because the columns are floating point, while
  // the integer sortOrder is a plain 0.
  const db::TimelineClipRow clip("c1", "t1", "k1", "action", "Open", 0.0, 1.0, std::nullopt, "{}", 0);
  EXPECT_EQ(clip.toString(),
            "TimelineClip(id: c1, timelineId: t1, trackId: k1, clipType: action, label: Open, startSeconds: 0.0, "
            "durationSeconds: 1.0, sourceId: null, payload: {}, sortOrder: 0)");
  // The payload is a text column that happens to hold JSON, so it comes out as the quoted string
  // "{}" and not as a nested object.
  EXPECT_EQ(toCompactJson(sql::toJson(clip)),
            R"({"id":"c1","timelineId":"t1","trackId":"k1","clipType":"action","label":"Open","startSeconds":0.0,)"
            R"("durationSeconds":1.0,"sourceId":null,"payload":"{}","sortOrder":0})");
}

TEST(RowForms, GenerationJobAndUsageLogForms) {
  const db::AiGenerationJob job("job-1", "project-1", "openai", std::nullopt, "history-1", "queued", 0.0, std::nullopt,
                                1, utc(2024, 3, 1, 10, 0, 0), std::nullopt, std::nullopt);
  // JSON carries times as milliseconds since 1970: 10:00 UTC on 1 March 2024 is second 1709287200,
  // written with three more zeros. The text form below shows the same field as a date.
  EXPECT_EQ(toCompactJson(sql::toJson(job)),
            R"({"id":"job-1","projectId":"project-1","providerId":"openai","modelId":null,)"
            R"("promptHistoryId":"history-1","status":"queued","progress":0.0,"error":null,"priority":1,)"
            R"("createdAt":1709287200000,"startedAt":null,"completedAt":null})");
  EXPECT_EQ(job.toString(),
            "AiGenerationJob(id: job-1, projectId: project-1, providerId: openai, modelId: null, "
            "promptHistoryId: history-1, status: queued, progress: 0.0, error: null, priority: 1, "
            "createdAt: 2024-03-01 10:00:00.000, startedAt: null, completedAt: null)");

  // Two hours after the job above, so its createdAt is 7200000 greater. The cost of 0.25 has an
  // exact binary form and prints without stray digits.
  const db::AiUsageLog usage("usage-1", "job-1", "openai", "model-a", 120, 80, 0.25, utc(2024, 3, 1, 12, 0, 0));
  EXPECT_EQ(toCompactJson(sql::toJson(usage)),
            R"({"id":"usage-1","generationId":"job-1","provider":"openai","model":"model-a","promptTokens":120,)"
            R"("completionTokens":80,"cost":0.25,"createdAt":1709294400000})");
  EXPECT_EQ(usage.toString(),
            "AiUsageLog(id: usage-1, generationId: job-1, provider: openai, model: model-a, promptTokens: 120, "
            "completionTokens: 80, cost: 0.25, createdAt: 2024-03-01 12:00:00.000)");
}

TEST(RowForms, DateTimesBeforeNineteenSeventy) {
  sql::Database database(QStringLiteral(":memory:"));
  database.createTable(db::AssetsTable::tableSpec());
  // The fraction of the millisecond count divided by 1000 is dropped, which
  // before the epoch moves the stored second toward 1970.
  const DateTime before = utc(1969, 7, 20, 20, 17, 40).addMicroseconds(-250'000);
  // The moment lies at -14182940.25 seconds. Dropping the fraction stores -14182940, which reads
  // back as 20:17:40, a quarter of a second later than what was inserted; flooring would have
  // stored -14182941.
  database.insert(db::AssetsCompanion::insert("a1", "p1", "Eagle", "vehicle", before, before));
  const db::Asset read = database.select<db::AssetsTable>().at(0);
  EXPECT_EQ(read.createdAt(), utc(1969, 7, 20, 20, 17, 40));
  EXPECT_EQ(read.createdAt().toString(), "1969-07-20 20:17:40.000");
  // Reads the raw column, past the row class, to show that the file holds seconds. The JSON form
  // then gives the same value times 1000.
  EXPECT_EQ(database.query("SELECT created_at FROM assets").at(0).at(0).integer(), -14182940);
  EXPECT_EQ(sql::toJson(read)["createdAt"].get<std::int64_t>(), -14182940000);
  // Milliseconds of a value held in memory are floored.
  const db::Asset unsaved("a2", "p1", "Eagle", "", "vehicle", "1.0.0", std::nullopt, false,
                          DateTime::fromMicrosecondsSinceEpoch(-1), DateTime::fromMicrosecondsSinceEpoch(-1'500),
                          std::nullopt);
  // This row was not saved, so it still has its microseconds. -1 microsecond floors to -1
  // millisecond where cutting toward zero would give 0, and -1500 floors to -2 where cutting would
  // give -1.
  EXPECT_EQ(sql::toJson(unsaved)["createdAt"].get<std::int64_t>(), -1);
  EXPECT_EQ(sql::toJson(unsaved)["updatedAt"].get<std::int64_t>(), -2);
}

TEST(RowForms, UpgradeOnlyColumnShapesAreDeclaredData) {
  const sql::TableSpec* profiles = db::findRegisteredTable("character_identity_profiles");
  ASSERT_NE(profiles, nullptr);
  const sql::ColumnSpec* accessoryLock = nullptr;
  for (std::size_t i = 0; i < profiles->columnCount; ++i) {
    // The name is wrapped in a string_view so that the texts are compared and not two pointers.
    // The pointer kept here leads into the registry's own column data.
    if (std::string_view(profiles->columnData[i].sqlName) == "accessory_lock") accessoryLock = &profiles->columnData[i];
  }
  ASSERT_NE(accessoryLock, nullptr);
  EXPECT_STREQ(accessoryLock->addColumnSql,
               "ALTER TABLE character_identity_profiles ADD COLUMN accessory_lock BOOLEAN NOT NULL DEFAULT 0");

  sql::Database upgraded(QStringLiteral(":memory:"));
  // One column is enough to stand for the older table, since the statement under test only adds to
  // it. SQLite accepts a new NOT NULL column only with a default that is not null, which the
  // declared SQL supplies.
  upgraded.execute("CREATE TABLE character_identity_profiles (character_id TEXT NOT NULL)");
  upgraded.execute(QString::fromUtf8(accessoryLock->addColumnSql));
  const QString upgradedSql =
      upgraded.query("SELECT sql FROM sqlite_master WHERE name = 'character_identity_profiles'").at(0).at(0).text();
  // SQLite keeps the added column's own wording in sqlite_master, so an upgraded file goes on
  // saying BOOLEAN and has no CHECK.
  EXPECT_TRUE(upgradedSql.contains("accessory_lock BOOLEAN NOT NULL DEFAULT 0")) << upgradedSql.toStdString();
  EXPECT_FALSE(upgradedSql.contains("CHECK"));

  sql::Database fresh(QStringLiteral(":memory:"));
  fresh.createTable(*profiles);
  const QString freshSql =
      fresh.query("SELECT sql FROM sqlite_master WHERE name = 'character_identity_profiles'").at(0).at(0).text();
  // A new file declares the same column as INTEGER with a CHECK on 0 and 1. The two shapes differ
  // on purpose here, so bringing one into line with the other breaks this test.
  EXPECT_TRUE(freshSql.contains(R"("accessory_lock" INTEGER NOT NULL DEFAULT 0 CHECK ("accessory_lock" IN (0, 1)))"))
      << freshSql.toStdString();
}

TEST(RowForms, EcologyStateWithoutUpdatedAtGetsTheCurrentSecond) {
  sql::Database database(QStringLiteral(":memory:"));
  database.createTable(db::CreatureEcologyStatesTable::tableSpec());
  // The clock is read before and after the insert, and the stored time must lie between the two.
  // Whole seconds are compared because the column drops the fraction: a start at 10.7 would
  // otherwise seem later than a stored 10.
  const std::int64_t before = SystemClock::instance().now().secondsSinceEpoch();
  // Plain SQL that leaves out updated_at, so the value has to come from the default in the table
  // definition and not from C++ code.
  database.execute(
      "INSERT INTO creature_ecology_states (creature_id, species_id, genome_json, phenotype_json, needs_json, "
      "simulation_tick) VALUES ('c1', 's1', '{}', '{}', '{}', 0)");
  const std::int64_t after = SystemClock::instance().now().secondsSinceEpoch();
  const db::CreatureEcologyState state = database.select<db::CreatureEcologyStatesTable>().at(0);
  EXPECT_GE(state.updatedAt().secondsSinceEpoch(), before);
  EXPECT_LE(state.updatedAt().secondsSinceEpoch(), after);
  // In SQLite the type belongs to the stored value, so this checks what the default really
  // produced, not what the column declares.
  EXPECT_EQ(database.query("SELECT typeof(updated_at) FROM creature_ecology_states").at(0).at(0).text(), "integer");
}

}  // namespace
}  // namespace zelk
