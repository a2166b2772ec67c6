// The relation list of one asset and the character relationship map, read
// from relation rows written straight into a project database.
#include "features/relations/application/character_relation_map_service.h"
#include "features/relations/application/relation_display_service.h"
#include "workspace/inspector_fixture.h"

namespace zelk::testing {
namespace {

// Writes rows directly, without the commands and their checks, so the tests can set up relations
// from an asset to itself, to missing assets or in another project.
class RelationReadTest : public InspectorProjectTest {
 protected:
  // An empty project means the open one. Every row gets the creation time 0, so the expected
  // orders below cannot come from that time.
  void link(const QString& id, const QString& source, const QString& target, const QString& type,
            const QString& project = {}) {
    session->database().execute(
        QStringLiteral("INSERT INTO asset_relations (id, project_id, source_asset_id, target_asset_id, "
                       "relation_type, created_at) VALUES (?, ?, ?, ?, ?, 0)"),
        {id, project.isEmpty() ? projectId() : project, source, target, type});
  }
  // A character takes two rows under one id: the asset and the character entry.
  void character(const QString& id, const QString& name) {
    asset(id, name, QStringLiteral("character"));
    session->database().execute(
        QStringLiteral("INSERT INTO characters (asset_id, project_id, display_name) VALUES (?, ?, ?)"),
        {id, projectId(), name});
  }
  std::vector<RelationDisplayItem> listFor(const QString& assetId) {
    return RelationDisplayService(session->database()).forAsset(assetId);
  }
  std::vector<CharacterRelationMapEntry> map() {
    return CharacterRelationMapService::mapForProject(session->database(), projectId());
  }
};

TEST_F(RelationReadTest, EachEndListsTheRelationWithTheOtherEndsNameAndItsLabel) {
  asset("c1", "Aria", "character");
  asset("d1", "Cloak", "wardrobe");
  asset("f1", "The Guild", "faction");
  link("r1", "c1", "d1", "wears");
  link("r2", "f1", "c1", "member_of");
  link("r3", "c1", "gone", "owns");
  // One relation from c1 to itself, with a capital letter in its type. It is listed once for each
  // direction, and the unknown spelling reads as related_to.
  link("r4", "c1", "c1", "Owns");
  // Relations going out from the asset come first, then those coming in, which are marked true.
  // The missing target of r3 shows its id in place of a name.
  EXPECT_EQ(listFor("c1"), (std::vector<RelationDisplayItem>{
                               {"r1", "wears", "d1", "Cloak", false},
                               {"r3", "owns", "gone", "gone", false},
                               {"r4", "related_to", "c1", "Aria", false},
                               {"r2", "member_of", "f1", "The Guild", true},
                               {"r4", "related_to", "c1", "Aria", true},
                           }));
  // Seen from the cloak, "wears" turns into "worn by". The incoming member_of above keeps its
  // wording.
  EXPECT_EQ(listFor("d1"), (std::vector<RelationDisplayItem>{{"r1", "worn by", "c1", "Aria", true}}));
  EXPECT_TRUE(listFor("nothing").empty());
}

// Other ends go by their asset's name (a faction a character is a member of
// reads as the faction's name); only an end that no longer exists shows its id.
TEST_F(RelationReadTest, TheMapKeepsRelationsTouchingACharacterAndNamesOtherEndsByTheirAssetNames) {
  character("c1", "Aria");
  character("c2", "Bren");
  asset("w1", "Fang", "weapon");
  asset("v1", "Skiff", "vehicle");
  asset("world-faction-4", "Iron Court of the Northern Reaches", "faction");
  // Joins a weapon and a vehicle with no character at either end, so the map leaves it out.
  link("r1", "w1", "v1", "carries");
  link("r2", "c1", "w1", "uses");
  link("r3", "c2", "c1", "Ally_of");
  // Joins two known characters but belongs to another project, so it is left out as well.
  link("r4", "c1", "c2", "enemy_of", QStringLiteral("other-project"));
  link("r5", "c2", "world-faction-4", "member_of");
  link("r6", "c1", "gone-1", "owns");
  // One character at either end is enough: r2, r5 and r6 have one as source, and r3 has one at
  // both ends.
  EXPECT_EQ(map(), (std::vector<CharacterRelationMapEntry>{
                       {"r2", "Aria", "Fang", "uses"},
                       {"r3", "Bren", "Aria", "related_to"},
                       {"r5", "Bren", "Iron Court of the Northern Reaches", "member_of"},
                       {"r6", "Aria", "gone-1", "owns"}}));
}

TEST_F(RelationReadTest, AProjectWithoutRelationsGivesAnEmptyMapWithoutReadingCharacters) {
  asset("w1", "Fang", "weapon");
  asset("v1", "Skiff", "vehicle");
  link("r1", "w1", "v1", "carries");
  // The relation exists but touches no character, so this empty result comes from filtering. The
  // one below comes from having no relations at all.
  EXPECT_TRUE(map().empty()) << "relations but no characters";
  session->database().execute(QStringLiteral("DELETE FROM asset_relations"));
  // A character read would now fail.
  session->database().execute(QStringLiteral("ALTER TABLE characters RENAME TO characters_away"));
  EXPECT_TRUE(map().empty());
  // The table was renamed and not dropped, so it can be put back with its contents.
  session->database().execute(QStringLiteral("ALTER TABLE characters_away RENAME TO characters"));
}

}  // namespace
}  // namespace zelk::testing
