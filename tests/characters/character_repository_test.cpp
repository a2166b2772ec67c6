// The character repository over a real project database: reading rows into
// values, the whole-row update with the asset rename, and deletion of every
// dependent row while the folder is only ever looked for inside the package.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "database/project/project_database.h"
#include "features/character/data/character_repository.h"
#include "support/async/blocking_wait.h"
#include "support/fake_clock.h"

namespace zelk::testing {
namespace {

// Runs the character repository against a real project database and a package folder on disk,
// filling tables with plain SQL and reading them back the same way. Reads are checked for what
// they return when rows are missing, updates for both the character's row and its asset row, and
// deletion for the dependent tables and the character's folder. The package path is set during
// setup, so the repository is made on demand and not held as a member.
class CharacterRepositoryTest : public ::testing::Test {
 protected:
  // Static, so that it can serve as the default project of addCharacter.
  static inline const QString kProject = QStringLiteral("p1");

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // A package kept outside any `<id>.zelkproject` naming.
    packageRoot = dir.path() + QStringLiteral("/Custom Place/My Novel");
    ASSERT_TRUE(QDir().mkpath(packageRoot + QStringLiteral("/assets/characters")));
  }

  void exec(const QString& sql) { database.execute(sql); }
  // Evaluates one SQL expression as text, so a number such as 0 comes back as "0". A missing row
  // and a NULL both give "<null>".
  QString scalar(const QString& sql) {
    const auto rows = database.query(QStringLiteral("SELECT CAST((%1) AS TEXT)").arg(sql), {});
    return rows.empty() || rows.front().at(0).isNull() ? QStringLiteral("<null>") : rows.front().at(0).text();
  }
  // A condition of "1" holds for any row and so counts the whole table.
  int count(const QString& table, const QString& where) {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toInt();
  }
  // A character is two rows sharing one id, one in assets and one in characters. The times start
  // at 0, so that a later update is easy to see.
  void addCharacter(const QString& id, const QString& name, const QString& project = kProject) {
    database.execute(QStringLiteral("INSERT INTO assets (id, project_id, name, type, created_at, updated_at) "
                                    "VALUES (?, ?, ?, 'character', 0, 0)"),
                     {id, project, name});
    database.execute(QStringLiteral("INSERT INTO characters (asset_id, project_id, display_name) VALUES (?, ?, ?)"),
                     {id, project, name});
  }
  // Makes a fresh repository for each call, so nothing held in one object can hide what the
  // database contains. In a call passed straight to blockingWait, the temporary lives until the
  // wait is over.
  CharacterRepository repository() { return CharacterRepository(database, kProject, packageRoot, clock); }

  QTemporaryDir dir;
  QString packageRoot;
  FakeClock clock;
  ProjectDatabase database{dir.path() + QStringLiteral("/project.db")};
};

TEST_F(CharacterRepositoryTest, ReadsRowsAsStoredAndOnlyOfItsProject) {
  addCharacter(QStringLiteral("c1"), QStringLiteral(" Ada "));
  addCharacter(QStringLiteral("c2"), QStringLiteral("Other"), QStringLiteral("p2"));
  exec(QStringLiteral("UPDATE characters SET age = 30, height_cm = 170.5 WHERE asset_id = 'c1'"));

  const std::vector<CharacterModel> all = repository().getCharacters();
  ASSERT_EQ(all.size(), 1u);
  // The spaces around the name come back as stored; reading does not trim.
  EXPECT_EQ(all[0].displayName, QStringLiteral(" Ada "));
  EXPECT_EQ(all[0].age, 30);
  EXPECT_EQ(all[0].heightCm, 170.5);
  EXPECT_TRUE(CharacterRepository(database, QStringLiteral("p3"), packageRoot, clock).getCharacters().empty());
  // By id, any project's character.
  ASSERT_TRUE(repository().getCharacter(QStringLiteral("c2")).has_value());
  // Without a profile row the result is empty, not a profile with default values.
  EXPECT_FALSE(repository().getIdentity(QStringLiteral("c1")).has_value());

  const CharacterScopeStates empty = repository().getScopeStates(QStringLiteral("c1"));
  // All three layers are present even when no scope row exists; a layer without a row has its
  // fields unset.
  ASSERT_EQ(empty.size(), 3u);
  exec(QStringLiteral("INSERT INTO character_novel_states (character_id, role) VALUES ('c1', 'lead')"));
  const CharacterScopeStates states = repository().getScopeStates(QStringLiteral("c1"));
  EXPECT_EQ(states.at(CharacterScopeLayer::novelSpecific).role, QStringLiteral("lead"));
  EXPECT_FALSE(states.at(CharacterScopeLayer::canonical).role.has_value());
}

TEST_F(CharacterRepositoryTest, UpdateReplacesTheRowAndRenamesTheAsset) {
  addCharacter(QStringLiteral("c1"), QStringLiteral("Ada"));
  exec(QStringLiteral("UPDATE characters SET age = 30, height_cm = 170 WHERE asset_id = 'c1'"));
  CharacterModel model = *repository().getCharacter(QStringLiteral("c1"));
  model.displayName = QStringLiteral("Eve");
  // An unset value has to overwrite the stored one with NULL. If the update skipped unset fields,
  // the age of 30 would remain.
  model.age.reset();
  model.heightCm.reset();
  repository().updateCharacter(model);

  // In SQL, joining a NULL into a text makes the whole result NULL, so each number that may be
  // missing is replaced by "none" first.
  EXPECT_EQ(scalar(QStringLiteral("SELECT display_name || '|' || coalesce(age, 'none') || '|' || "
                                  "coalesce(height_cm, 'none') FROM characters")),
            QStringLiteral("Eve|none|none"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM assets WHERE id = 'c1'")), QStringLiteral("Eve"));
  // The asset was created with time 0, so any other value shows that the rename also touched the
  // time.
  EXPECT_NE(scalar(QStringLiteral("SELECT updated_at FROM assets WHERE id = 'c1'")), QStringLiteral("0"));

  // Updating an id that does not exist is no error and must not add an asset; the count stays at
  // 1.
  model.assetId = QStringLiteral("unknown");
  repository().updateCharacter(model);
  EXPECT_EQ(count(QStringLiteral("assets"), QStringLiteral("1")), 1);

  CharacterIdentityProfile profile;
  profile.characterId = QStringLiteral("c1");
  profile.notes = QStringLiteral("scar");
  // There was no profile before, so the update has to create the row, not just change one.
  repository().updateIdentity(profile);
  EXPECT_EQ(repository().getIdentity(QStringLiteral("c1"))->notes, QStringLiteral("scar"));
}

TEST_F(CharacterRepositoryTest, DeletionRemovesEveryDependentRowAndTheFolder) {
  addCharacter(QStringLiteral("c1"), QStringLiteral("Ada"));
  addCharacter(QStringLiteral("c2"), QStringLiteral("Bea"));
  exec(QStringLiteral("INSERT INTO character_identity_profiles (character_id) VALUES ('c1')"));
  exec(QStringLiteral("INSERT INTO character_references (id, character_id, type, file_path) "
                      "VALUES ('r1', 'c1', 'front', 'assets/character_references/r1.png')"));
  exec(QStringLiteral("INSERT INTO character_canonical_scopes (character_id) VALUES ('c1')"));
  exec(QStringLiteral("INSERT INTO character_universe_timeline_overrides (character_id) VALUES ('c1')"));
  exec(QStringLiteral("INSERT INTO character_novel_states (character_id) VALUES ('c1')"));
  exec(QStringLiteral("INSERT INTO character_modes (id, project_id, character_id, name, created_at, updated_at) "
                      "VALUES ('m1', 'p1', 'c1', 'Base Mode', 0, 0)"));
  // This row and the next two carry the id of the mode and not of the character. They can be found
  // only through m1, so the modes must still be known when these are removed.
  exec(QStringLiteral("INSERT INTO character_loadout_entries (id, mode_id, asset_id, slot) "
                      "VALUES ('l1', 'm1', 'w1', 'hand')"));
  exec(QStringLiteral("INSERT INTO character_mode_identity_overrides (mode_id) VALUES ('m1')"));
  exec(QStringLiteral("INSERT INTO character_mode_references (id, mode_id, reference_type, file_path) "
                      "VALUES ('mr1', 'm1', 'front', 'x.png')"));
  exec(QStringLiteral("INSERT INTO tags (id, project_id, name) VALUES ('t1', 'p1', 'hero')"));
  exec(QStringLiteral("INSERT INTO asset_tag_links (asset_id, tag_id) VALUES ('c1', 't1')"));
  exec(QStringLiteral("INSERT INTO asset_tags (asset_id, tag) VALUES ('c1', 'old')"));
  exec(QStringLiteral("INSERT INTO asset_collection_items (collection_id, asset_id) VALUES ('col', 'c1')"));
  // Covers a relation from the character, one to it and one that does not involve it. The first
  // two must go and "keep" must stay.
  exec(QStringLiteral("INSERT INTO asset_relations (id, source_asset_id, target_asset_id, relation_type) VALUES "
                      "('out', 'c1', 'c2', 'ally'), ('in', 'c2', 'c1', 'ally'), ('keep', 'c2', 'c2', 'self')"));
  exec(QStringLiteral("INSERT INTO character_narrative_assignments (project_id, novel_workspace_id, character_id) "
                      "VALUES ('p1', 'n1', 'c1')"));
  // Again one row for each direction, with c1 once as the source and once as the supported
  // character.
  exec(QStringLiteral("INSERT INTO character_support_relationships (project_id, source_character_id, "
                      "supported_id, story_novel_workspace_id, type) VALUES ('p1', 'c1', 'c2', 'n1', 'ally'), "
                      "('p1', 'c2', 'c1', 'n1', 'ally')"));
  exec(QStringLiteral("INSERT INTO project_metadata (key, value) VALUES ('lastMode:c1', 'm1')"));
  const QString folder = packageRoot + QStringLiteral("/assets/characters/c1");
  // The image lies outside the character's own folder, although a reference row of the character
  // names it.
  const QString referenceImage = packageRoot + QStringLiteral("/assets/character_references/r1.png");
  ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/references")));
  ASSERT_TRUE(QDir().mkpath(packageRoot + QStringLiteral("/assets/character_references")));
  QFile image(referenceImage);
  ASSERT_TRUE(image.open(QIODevice::WriteOnly));
  image.close();

  blockingWait(repository().deleteCharacter(QStringLiteral("c1")));

  // Where the condition is "1" the whole table must be empty, since the test put nothing in it for
  // another character. The narrower conditions leave room for c2 and the relation "keep".
  for (const auto& [table, where] : std::initializer_list<std::pair<const char*, const char*>>{
           {"assets", "id = 'c1'"},
           {"characters", "asset_id = 'c1'"},
           {"character_identity_profiles", "character_id = 'c1'"},
           {"character_references", "1"},
           {"character_canonical_scopes", "1"},
           {"character_universe_timeline_overrides", "1"},
           {"character_novel_states", "1"},
           {"character_modes", "1"},
           {"character_loadout_entries", "1"},
           {"character_mode_identity_overrides", "1"},
           {"character_mode_references", "1"},
           {"asset_tag_links", "1"},
           {"asset_tags", "1"},
           {"asset_collection_items", "1"},
           {"asset_relations", "id <> 'keep'"},
           {"character_narrative_assignments", "1"},
           {"character_support_relationships", "1"}}) {
    EXPECT_EQ(count(QLatin1String(table), QLatin1String(where)), 0) << table;
  }
  EXPECT_EQ(count(QStringLiteral("assets"), QStringLiteral("id = 'c2'")), 1);
  // The remembered mode is not among the things deleted, even though its key contains the
  // character's id.
  EXPECT_EQ(count(QStringLiteral("project_metadata"), QStringLiteral("key = 'lastMode:c1'")), 1);
  EXPECT_FALSE(QFileInfo::exists(folder));
  // The reference row is gone but its image stays; of the files, the deletion takes just the
  // character's folder.
  EXPECT_TRUE(QFileInfo::exists(referenceImage));

  // The folder is already gone: no error.
  addCharacter(QStringLiteral("c3"), QStringLiteral("Cy"));
  blockingWait(repository().deleteCharacter(QStringLiteral("c3")));
  EXPECT_EQ(count(QStringLiteral("characters"), QStringLiteral("asset_id = 'c3'")), 0);
}

TEST_F(CharacterRepositoryTest, IdsThatAreNotOnePlainComponentLoseOnlyTheirRows) {
  // Ids as an imported archive may carry them: they must never reach a folder
  // outside `assets/characters`.
  const QString sentinel = packageRoot + QStringLiteral("/assets/x/keep.txt");
  ASSERT_TRUE(QDir().mkpath(packageRoot + QStringLiteral("/assets/x")));
  // The id "a/b" would name this existing folder two levels down. Because it exists, a wrong
  // deletion would have something to remove and would be noticed.
  ASSERT_TRUE(QDir().mkpath(packageRoot + QStringLiteral("/assets/characters/a/b")));
  QFile file(sentinel);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  for (const QString& id : {QStringLiteral("../x"), QStringLiteral("a/b")}) {
    addCharacter(id, QStringLiteral("Z"));
    blockingWait(repository().deleteCharacter(id));
    // The characters are added and deleted one at a time, so the table must be empty after each
    // round. A refused folder does not keep the rows from going.
    EXPECT_EQ(count(QStringLiteral("characters"), QStringLiteral("1")), 0) << id.toStdString();
  }
  EXPECT_TRUE(QFileInfo::exists(sentinel));
  EXPECT_TRUE(QFileInfo::exists(packageRoot + QStringLiteral("/assets/characters/a/b")));
}

}  // namespace
}  // namespace zelk::testing
