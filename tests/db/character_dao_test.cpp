// The character and character-mode objects: orderings, the insert-or-update
// of identity profiles and mode overrides (and the rowid they report), and
// what the removals used by the character deletion delete and keep.
#include "database/project/daos/character_dao.h"
#include "database/project/daos/character_mode_dao.h"

#include "dao_fixture.h"

namespace zelk {
namespace {

using db::CharacterIdentityProfilesCompanion;
using db::CharacterModeIdentityOverridesCompanion;
using db::CharacterModesCompanion;
using testing::DaoTest;
using testing::idsOf;

// Drives two DAOs over one database, the character's and the mode's, with helpers that put in
// modes, the rows that hang on them, and references. Where a DAO call could hide a leftover row,
// the tests look at the tables through the shell.
class CharacterDaoTest : public DaoTest {
 protected:
  CharacterDao& characters() { return database().characterDao(); }
  CharacterModeDao& modes() { return database().characterModeDao(); }

  // All modes get the same project and the same times, so the order of a list can rest only on the
  // default flag, the name or the id.
  void addMode(const QString& id, const QString& character, const QString& name, bool isDefault = false) {
    const DateTime now = DateTime::fromSecondsSinceEpoch(1000, true);
    CharacterModesCompanion mode = CharacterModesCompanion::insert(id, QStringLiteral("p1"), character, name, now, now);
    mode.isDefault = isDefault;
    modes().insertMode(mode);
  }
  // A loadout entry, an identity override and a reference hung on the mode.
  void hangOnMode(const QString& mode) {
    // The ids derive from the mode's: m3 gets the entry m3-l here and the reference m3-r below, so
    // a test can tell whose rows are left.
    modes().insertLoadoutEntry(db::CharacterLoadoutEntriesCompanion::insert(
        mode + QStringLiteral("-l"), mode, QStringLiteral("w1"), QStringLiteral("hand")));
    modes().upsertIdentityOverride(CharacterModeIdentityOverridesCompanion::insert(mode));
    // A single arg fills every %1, so for m1 the values are 'm1-r', 'm1' and 'refs/m1.png'.
    seed(QStringLiteral("INSERT INTO character_mode_references (id, mode_id, reference_type, file_path) "
                        "VALUES ('%1-r', '%1', 'front', 'refs/%1.png')")
             .arg(mode));
  }
  void addReference(const QString& id, const QString& character, int priority) {
    db::CharacterReferencesCompanion reference =
        db::CharacterReferencesCompanion::insert(id, character, QStringLiteral("front"), id + QStringLiteral(".png"));
    // Set apart from the name of the reference, so that a test can insert in one order and expect
    // another.
    reference.priority = priority;
    characters().addReference(reference);
  }
};

TEST_F(CharacterDaoTest, ModesListDefaultsFirstThenNamesCaseSensitively) {
  addMode(QStringLiteral("m-alpha"), QStringLiteral("c1"), QStringLiteral("alpha"));
  addMode(QStringLiteral("m-beta"), QStringLiteral("c1"), QStringLiteral("beta"), true);
  addMode(QStringLiteral("m-Alpha"), QStringLiteral("c1"), QStringLiteral("Alpha"));
  addMode(QStringLiteral("m-other"), QStringLiteral("c2"), QStringLiteral("Aardvark"), true);

  // The default "beta" comes first although its name sorts last. The others follow by byte value,
  // "Alpha" before "alpha", unlike the asset list, which ignores case. "Aardvark" is a default too
  // and would show if modes of another character slipped in.
  EXPECT_EQ(idsOf(modes().getModes(QStringLiteral("c1"))), QStringList({"m-beta", "m-Alpha", "m-alpha"}));
  EXPECT_EQ(modes().getMode(QStringLiteral("m-other"))->characterId(), QStringLiteral("c2"));
  EXPECT_EQ(modes().getMode(QStringLiteral("missing")), std::nullopt);
}

TEST_F(CharacterDaoTest, RemovingModesTakesWhatHangsOnThemAndKeepsOtherCharacters) {
  addMode(QStringLiteral("m1"), QStringLiteral("c1"), QStringLiteral("Day"));
  addMode(QStringLiteral("m2"), QStringLiteral("c1"), QStringLiteral("Night"));
  addMode(QStringLiteral("m3"), QStringLiteral("c2"), QStringLiteral("Day"));
  for (const char* mode : {"m1", "m2", "m3"}) hangOnMode(QLatin1String(mode));
  // Gathers four tables into one labelled list, sorted by its text, so a row left behind shows
  // even when its mode is gone. Before the removal it would hold twelve lines, four for each mode.
  const QString everything = QStringLiteral(
      "SELECT 'mode ' || id FROM character_modes UNION ALL SELECT 'loadout ' || mode_id FROM "
      "character_loadout_entries UNION ALL SELECT 'override ' || mode_id FROM character_mode_identity_overrides "
      "UNION ALL SELECT 'reference ' || mode_id FROM character_mode_references ORDER BY 1");

  // The hung rows carry the mode's id and not the character's, so the removal has to reach them
  // through the modes of c1. Both modes of c1 must be covered, not just the first.
  modes().removeCharacterModes(QStringLiteral("c1"));
  EXPECT_EQ(shell(everything), QStringLiteral("loadout m3\nmode m3\noverride m3\nreference m3\n"));

  // A character without modes: nothing to remove, nothing else touched.
  modes().removeCharacterModes(QStringLiteral("c9"));
  EXPECT_EQ(shell(everything), QStringLiteral("loadout m3\nmode m3\noverride m3\nreference m3\n"));
  EXPECT_EQ(idsOf(modes().getLoadout(QStringLiteral("m3"))), QStringList({"m3-l"}));
  EXPECT_EQ(idsOf(modes().getReferences(QStringLiteral("m3"))), QStringList({"m3-r"}));
}

TEST_F(CharacterDaoTest, IdentityUpdateInsertsOnceThenChangesOnlyThePresentColumns) {
  // The steps below count on an empty start: the first update for c1 must take the insert path.
  ASSERT_EQ(characters().getIdentity(QStringLiteral("c1")), std::nullopt);
  CharacterIdentityProfilesCompanion first = CharacterIdentityProfilesCompanion::insert(QStringLiteral("c1"));
  first.notes = QStringLiteral("keep the scar");
  const std::int64_t c1 = characters().updateIdentity(first);
  const std::int64_t c2 = characters().updateIdentity(CharacterIdentityProfilesCompanion::insert(QStringLiteral("c2")));
  // Columns the companions leave out take the table's defaults: face and hair locked, weapon not,
  // and empty notes.
  EXPECT_EQ(shell(QStringLiteral("SELECT character_id, face_lock, hair_lock, weapon_lock, notes FROM "
                                 "character_identity_profiles ORDER BY rowid")),
            QStringLiteral("c1|1|1|0|keep the scar\nc2|1|1|0|\n"));

  // The update reports the updated profile's rowid, not that of the row the
  // connection inserted last.
  const std::int64_t again =
      characters().updateIdentity({.characterId = QStringLiteral("c1"), .faceLock = false, .weaponLock = true});
  // c1 has rowid 1 and c2 has 2. The last insert was that of c2, and an update does not move
  // SQLite's last insert rowid, so returning that value would give 2 here.
  EXPECT_EQ(again, c1);
  EXPECT_NE(again, c2);
  // Only the two locks given have changed: face from 1 to 0 and weapon from 0 to 1. The hair lock
  // and the notes were absent from the companion and keep their values; a delete followed by an
  // insert would have lost the notes.
  EXPECT_EQ(shell(QStringLiteral("SELECT rowid, character_id, face_lock, hair_lock, weapon_lock, notes FROM "
                                 "character_identity_profiles ORDER BY rowid")),
            QStringLiteral("1|c1|0|1|1|keep the scar\n2|c2|1|1|0|\n"));

  // The mode override behaves the same on its mode id.
  const std::int64_t m1 = modes().upsertIdentityOverride({.modeId = QStringLiteral("m1"), .faceLock = true});
  // Inserted between the two writes for m1, so that the last inserted row is not the one whose
  // rowid the next line expects.
  modes().upsertIdentityOverride({.modeId = QStringLiteral("m2")});
  EXPECT_EQ(modes().upsertIdentityOverride({.modeId = QStringLiteral("m1"), .hairLock = false}), m1);
  const auto override = modes().getIdentityOverride(QStringLiteral("m1"));
  // Stops the test here if there is no row, since the lines below dereference the optional.
  ASSERT_TRUE(override.has_value());
  // The face lock comes from the first write and outlives the second, which gave only the hair
  // lock. The body lock was never given and reads as nullopt: for an override, unset is a third
  // state beside true and false.
  EXPECT_EQ(override->faceLock(), true);
  EXPECT_EQ(override->hairLock(), false);
  EXPECT_EQ(override->bodyLock(), std::nullopt);
}

TEST_F(CharacterDaoTest, ReferencesByPriorityAndTheirRemovals) {
  addReference(QStringLiteral("r2"), QStringLiteral("c1"), 2);
  addReference(QStringLiteral("r0"), QStringLiteral("c1"), 0);
  addReference(QStringLiteral("r1"), QStringLiteral("c1"), 1);
  addReference(QStringLiteral("other"), QStringLiteral("c2"), 0);

  // Inserted as 2, 0, 1 and listed as 0, 1, 2, so the order comes from the priority and not from
  // the insertion.
  EXPECT_EQ(idsOf(characters().getReferences(QStringLiteral("c1"))), QStringList({"r0", "r1", "r2"}));
  EXPECT_EQ(characters().removeReference(QStringLiteral("r1")), 1);
  // Removing a reference twice is harmless: the second call matches no row and returns 0.
  EXPECT_EQ(characters().removeReference(QStringLiteral("r1")), 0);
  EXPECT_EQ(idsOf(characters().getReferences(QStringLiteral("c1"))), QStringList({"r0", "r2"}));
  // Counts the rows really deleted: r1 went above, which leaves r0 and r2.
  EXPECT_EQ(characters().removeCharacterReferences(QStringLiteral("c1")), 2);
  EXPECT_TRUE(characters().getReferences(QStringLiteral("c1")).empty());
  EXPECT_EQ(idsOf(characters().getReferences(QStringLiteral("c2"))), QStringList({"other"}));
}

TEST_F(CharacterDaoTest, ScopeRowsAreReadPerCharacterAndRemovedTogether) {
  // Each character gets one row in each of three tables, so a removal that missed a table or took
  // both characters shows in the loop below.
  for (const char* character : {"c1", "c2"}) {
    seed(QStringLiteral("INSERT INTO character_canonical_scopes (character_id, identity) VALUES ('%1', 'id')")
             .arg(QLatin1String(character)));
    seed(QStringLiteral("INSERT INTO character_universe_timeline_overrides (character_id) VALUES ('%1')")
             .arg(QLatin1String(character)));
    seed(QStringLiteral("INSERT INTO character_novel_states (character_id, role) VALUES ('%1', 'lead')")
             .arg(QLatin1String(character)));
  }
  // c3 belongs to another project and is there for the project filter of getAllCharacters.
  seed(
      QStringLiteral("INSERT INTO characters (asset_id, project_id, display_name) VALUES ('c1', 'p1', 'Ana'), "
                     "('c2', 'p1', 'Bo'), ('c3', 'p2', 'Cy')"));

  characters().removeCharacterScopeRows(QStringLiteral("c1"));

  // "never" had no scope rows at all and must read just like c1 after the removal: an empty
  // optional, not an error.
  const struct {
    const char* character;
    bool present;
  } cases[] = {{"c1", false}, {"c2", true}, {"never", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.character);
    const QString id = QLatin1String(c.character);
    EXPECT_EQ(characters().getCanonicalScope(id).has_value(), c.present);
    EXPECT_EQ(characters().getUniverseTimelineScope(id).has_value(), c.present);
    EXPECT_EQ(characters().getNovelScope(id).has_value(), c.present);
    // No identity profile was put in, so this holds for all three ids: scope rows do not bring a
    // profile into being.
    EXPECT_EQ(characters().getIdentity(id), std::nullopt);
  }
  // The role was seeded in character_novel_states, so this ties getNovelScope to that table and
  // shows the values of c2 intact, not merely its row.
  EXPECT_EQ(characters().getNovelScope(QStringLiteral("c2"))->role(), QStringLiteral("lead"));
  // The character rows themselves are the caller's.
  QStringList inProject = testing::mapped(characters().getAllCharacters(QStringLiteral("p1")),
                                          [](const db::Character& row) { return row.assetId(); });
  // The test leaves the order of getAllCharacters open, so it sorts before comparing.
  inProject.sort();
  EXPECT_EQ(inProject, QStringList({"c1", "c2"}));
  // c1 lost its scope rows but keeps its own row with the name; only an id never inserted, such as
  // c9, reads as nullopt.
  EXPECT_EQ(characters().getCharacter(QStringLiteral("c1"))->displayName(), QStringLiteral("Ana"));
  EXPECT_EQ(characters().getCharacter(QStringLiteral("c9")), std::nullopt);
}

}  // namespace
}  // namespace zelk
