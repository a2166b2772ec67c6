// Mode data and loadouts over a real opened package: mode order, the
// remembered mode, overrides, references, the slot operations with the
// derived relations they keep, and database failures in the middle of a
// slot change.
#include "character_session_fixture.h"
#include "database/project/daos/asset_dao.h"
#include "features/character_mode/data/character_mode_repositories.h"
#include "support/thrown.h"

#include <QStringList>

namespace zelk::testing {
namespace {

// Checks the mode and loadout repositories directly against the tables of an open project, without
// going through widgets. SetUp makes one character and keeps its first mode as base; tests add
// modes and assets through the helpers, call a repository, and compare sorted text listings of
// loadout entries and relations. The repositories are built anew for each helper call, so what one
// call leaves for the next lies in the database. Triggers that abort a write stand in for database
// failures, and the listings or counts afterwards show whether the whole operation was rolled
// back. The quantity rules are plain functions and are tested without the fixture.
class CharacterModeDataTest : public CharacterSessionTest {
 protected:
  void SetUp() override {
    CharacterSessionTest::SetUp();
    openNewProject();
    hero = createCharacter(QStringLiteral("Hero"));
    // Relies on a new character already having a mode. It is the default one, which the expected
    // listings below call "Base Mode".
    base = modes().getModes(hero).front().id;
  }

  ProjectDatabase& database() { return session()->database(); }
  // Returns a fresh repository by value, so a read after a write cannot be answered from something
  // an earlier object remembered.
  CharacterModeRepositoryImpl modes() { return CharacterModeRepositoryImpl(database()); }
  CharacterLoadoutRepositoryImpl loadouts() { return CharacterLoadoutRepositoryImpl(database()); }
  QString newMode(const QString& name) { return modes().createMode(hero, name, package.projectId(), m_clock.now()); }
  // The id is derived from the name, "sword" giving "asset-sword", so expected listings can spell
  // ids out. A name can therefore be used only once per test.
  QString asset(const QString& name, const QString& type) {
    const QString id = QStringLiteral("asset-") + name;
    database().assetDao().createStandaloneAsset(id, package.projectId(), type, name, m_clock.now());
    return id;
  }
  // "mode slot asset ×quantity" per entry, sorted; modes by their names.
  QStringList entries() {
    QStringList out;
    for (const auto& row : database().query(QStringLiteral(
             "SELECT m.name, e.slot, e.asset_id, e.quantity FROM character_loadout_entries e "
             "JOIN character_modes m ON m.id = e.mode_id"))) {
      out << QStringLiteral("%1 %2 %3 ×%4")
                 .arg(sql::toText(row.at(0)), sql::toText(row.at(1)), sql::toText(row.at(2)))
                 .arg(sql::toInteger(row.at(3)));
    }
    // The query has no ORDER BY and SQLite promises no row order without one, so sorting is what
    // makes the lists comparable.
    out.sort();
    return out;
  }
  // "type target origin" of the character's relations, sorted.
  QStringList relations() {
    QStringList out;
    // Rows are not grouped, so a manual and a derived relation to the same target show as two
    // texts, and a duplicate would show twice.
    for (const auto& row : database().query(
             QStringLiteral("SELECT relation_type, target_asset_id, relation_origin FROM asset_relations "
                            "WHERE source_asset_id = ?"),
             {hero})) {
      out << QStringLiteral("%1 %2 %3").arg(sql::toText(row.at(0)), sql::toText(row.at(1)), sql::toText(row.at(2)));
    }
    out.sort();
    return out;
  }

  QString hero;
  QString base;
};

TEST_F(CharacterModeDataTest, ModesListDefaultFirstThenByPlainNameOrder) {
  // "Zeta" sorts after the other capitalised names, so its first place can only come from being
  // the default mode.
  database().execute(QStringLiteral("UPDATE character_modes SET name = 'Zeta' WHERE id = ?"), {base});
  // The modes are made in an order that differs from the expected one, so a list in order of
  // creation would fail.
  for (const char* name : {"Beta", "alpha", "Alpha"}) newMode(QString::fromLatin1(name));
  QStringList names;
  for (const CharacterMode& mode : modes().getModes(hero)) names << mode.name;
  // Names compare by character code, where capitals come before small letters: A is 65, B is 66
  // and a is 97. That puts "Beta" before "alpha".
  EXPECT_EQ(names, (QStringList{"Zeta", "Alpha", "Beta", "alpha"}));

  // A row whose tags are not an array fails the whole list.
  database().execute(QStringLiteral("UPDATE character_modes SET tags_json = '{}' WHERE name = 'Beta'"));
  // "{}" is valid JSON but an object. The error reaches the caller even though the other rows
  // could be read; the bad row is not skipped.
  EXPECT_TRUE(thrownBy<FormatException>([&] { modes().getModes(hero); }));
}

TEST_F(CharacterModeDataTest, LastUsedModeKeepsTheLatestEvenOfNoMode) {
  EXPECT_EQ(modes().getLastUsedMode(hero), std::nullopt);
  const QString second = newMode(QStringLiteral("Night"));
  modes().rememberLastUsedMode(hero, base);
  modes().rememberLastUsedMode(hero, second);
  EXPECT_EQ(modes().getLastUsedMode(hero), second);
  // The mode is kept in project_metadata under a key that ends in the character's id, so each
  // character has its own. The second call replaced the first value instead of adding a row.
  EXPECT_EQ(shell(QStringLiteral("SELECT value FROM project_metadata WHERE key = 'lastMode:") + hero +
                  QStringLiteral("'")),
            second);
  // The id is not checked against the modes, so callers of getLastUsedMode must be ready for one
  // that no longer leads anywhere.
  modes().rememberLastUsedMode(hero, QStringLiteral("gone"));
  EXPECT_EQ(modes().getLastUsedMode(hero), QStringLiteral("gone"));
}

TEST_F(CharacterModeDataTest, OverridesAndReferencesAreStoredAsGiven) {
  const QString night = newMode(QStringLiteral("Night"));
  CharacterModeIdentityRepository overrides(database());
  // createMode has already written an override row for the new mode. An unknown mode gives nullopt
  // instead, as the check further down shows.
  EXPECT_EQ(overrides.getOverride(night), CharacterModeIdentityOverride::inheriting(night));
  // typeof names the storage class, so a lock that was left open reads as the word null and cannot
  // be mistaken for a stored 0 or an empty text.
  const QString rowSql = QStringLiteral(
      "SELECT mode_id, face_lock, hair_lock, body_lock, color_lock, outfit_lock, weapon_lock, "
      "typeof(face_lock) FROM character_mode_identity_overrides WHERE mode_id = '%1'");
  const QString created = shell(rowSql.arg(night));
  // The values alternate, so two neighbouring locks swapped while writing or reading would show
  // up.
  overrides.saveOverride({night, true, false, true, false, true, false});
  EXPECT_EQ(overrides.getOverride(night), (CharacterModeIdentityOverride{night, true, false, true, false, true, false}));
  overrides.saveOverride(CharacterModeIdentityOverride::inheriting(night));
  // Going back to inheriting must store NULL again, not false, which would be a setting of its
  // own. The row has to match the one createMode wrote.
  EXPECT_EQ(shell(rowSql.arg(night)), created);
  EXPECT_TRUE(created.endsWith(QStringLiteral("|null")));
  EXPECT_EQ(overrides.getOverride(QStringLiteral("no-mode")), std::nullopt);

  CharacterModeReferenceRepository references(database());
  // The path leads to no file, and add() stores it all the same. The checks below fix the defaults
  // of a new reference: type "custom", priority 0 and not primary.
  references.add(QStringLiteral("/nowhere/missing.png"), night);
  const auto stored = references.getReferences(night);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].filePath(), QStringLiteral("/nowhere/missing.png"));
  EXPECT_EQ(stored[0].referenceType(), QStringLiteral("custom"));
  EXPECT_EQ(stored[0].priority(), 0);
  EXPECT_FALSE(stored[0].primaryReference());
  references.remove(stored[0].id());
  EXPECT_TRUE(references.getReferences(night).empty());
}

TEST_F(CharacterModeDataTest, CreateModeWritesNothingWhenItsOverrideFails) {
  // The override is written as part of createMode, so aborting that insert must also undo the mode
  // row. The one mode counted afterwards is the base from SetUp.
  database().execute(QStringLiteral(
      "CREATE TRIGGER refuse BEFORE INSERT ON character_mode_identity_overrides BEGIN SELECT RAISE(ABORT, 'no'); END"));
  EXPECT_ANY_THROW(newMode(QStringLiteral("Night")));
  EXPECT_EQ(modes().getModes(hero).size(), 1u);
}

TEST(LoadoutQuantity, AllowsSeveralOnlyInWeaponAndCarriedSlots) {
  // A case without a message is an allowed quantity. The minimum is checked before the limit of
  // one: vehicle with -3 gets the "at least 1" message, and only companion with 2 gets the one
  // about its slot.
  const struct {
    LoadoutSlot slot;
    long long quantity;
    std::optional<QString> message;
  } cases[] = {{LoadoutSlot::primaryWeapon, 0, QStringLiteral("Quantity must be at least 1")},
               {LoadoutSlot::vehicle, -3, QStringLiteral("Quantity must be at least 1")},
               {LoadoutSlot::carriedItem, 7, std::nullopt},
               {LoadoutSlot::secondaryWeapon, 99, std::nullopt},
               {LoadoutSlot::vehicle, 1, std::nullopt},
               {LoadoutSlot::companion, 2, QStringLiteral("companion supports quantity 1 only")},
               {LoadoutSlot::hairVariant, 2, QStringLiteral("hair_variant supports quantity 1 only")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(toText(c.slot).toStdString());
    EXPECT_EQ(validateLoadoutQuantity(c.slot, c.quantity), c.message);
  }
  // Slots have two text forms. The stored value, such as "carried_item", is what parsing accepts,
  // and case matters, so "Wardrobe" is refused. toText gives the enum form, which is not the
  // stored one.
  EXPECT_EQ(parseLoadoutSlot(QStringLiteral("carried_item")), LoadoutSlot::carriedItem);
  EXPECT_EQ(parseLoadoutSlot(QStringLiteral("Wardrobe")), std::nullopt);
  EXPECT_EQ(toText(LoadoutSlot::primaryWeapon), QStringLiteral("LoadoutSlot.primaryWeapon"));
}

// The three kinds of step stand for setSlot, removeSlot and updateQuantity.
enum class Op { set, remove, quantity };
// One repository call in a table case. The cases fill the fields by position, so their order here
// matters, and a step that expects a failure has to write out the quantity before it.
struct SlotStep {
  Op op;
  const char* asset;  // an asset name made below, or any id
  const char* mode;   // "base" or "night"
  LoadoutSlot slot;
  // Removal ignores the quantity.
  long long quantity = 1;
  const char* failure = nullptr;  // the expected ArgumentError message
  const char* slotText = nullptr;  // quantity updates: the text given
};

TEST_F(CharacterModeDataTest, SlotOperationsKeepEntriesAndDerivedRelationsInStep) {
  const QString night = newMode(QStringLiteral("Night"));
  // These assets are made once and serve all the cases. "ghost" is left out on purpose, since one
  // step needs an asset that does not exist.
  for (const auto& [name, type] : std::initializer_list<std::pair<const char*, const char*>>{
           {"sword", "weapon"},  {"bow", "weapon"},        {"cloakA", "wardrobe"}, {"cloakB", "wardrobe"},
           {"plate", "armor"},   {"ring", "accessory"},    {"lamp", "prop"},       {"braid", "hair_variant"},
           {"wolf", "creature"}, {"cart", "vehicle"}}) {
    asset(QString::fromLatin1(name), QString::fromLatin1(type));
  }
  const auto idOf = [](const char* name) { return QStringLiteral("asset-") + QString::fromLatin1(name); };
  // Any text other than "base" means night, so the loop below has to deal with "gone" before
  // calling this.
  const auto modeOf = [&](const char* mode) { return QString::fromLatin1(mode) == QLatin1String("base") ? base : night; };
  // Writes the relation straight into the table, as if made by hand. The id is fixed, so a second
  // call would clash unless the table had been emptied in between.
  const auto manualUses = [&](const char* target) {
    database().execute(QStringLiteral("INSERT INTO asset_relations (id, project_id, source_asset_id, target_asset_id, "
                                      "relation_type, relation_origin) VALUES ('manual-1', ?, ?, ?, 'uses', 'manual')"),
                       {package.projectId(), hero, idOf(target)});
  };

  // The steps of a case run in order and the two lists describe the state after the last one. Both
  // must be written in sorted order, for example accessory before armor, because entries() and
  // relations() sort their results.
  const struct {
    const char* name;
    bool manualSword;
    std::vector<SlotStep> steps;
    QStringList entries;
    QStringList relations;
  } cases[] = {
      {"one weapon in two modes, removed from one",
       false,
       {{Op::set, "sword", "base", LoadoutSlot::primaryWeapon},
        {Op::set, "sword", "night", LoadoutSlot::primaryWeapon},
        {Op::remove, "sword", "base", LoadoutSlot::primaryWeapon}},
       {"Night primary_weapon asset-sword ×1"},
       {"uses asset-sword derived"}},
      {"one weapon in two modes, removed from both",
       false,
       {{Op::set, "sword", "base", LoadoutSlot::primaryWeapon},
        {Op::set, "sword", "night", LoadoutSlot::primaryWeapon, 3},
        {Op::remove, "sword", "base", LoadoutSlot::primaryWeapon},
        {Op::remove, "sword", "night", LoadoutSlot::primaryWeapon}},
       {},
       {}},
      {"one weapon in both weapon slots of a mode",
       false,
       {{Op::set, "sword", "base", LoadoutSlot::primaryWeapon},
        {Op::set, "sword", "base", LoadoutSlot::secondaryWeapon, 2},
        {Op::remove, "sword", "base", LoadoutSlot::primaryWeapon}},
       {"Base Mode secondary_weapon asset-sword ×2"},
       {"uses asset-sword derived"}},
      {"wardrobe A replaced by B",
       false,
       {{Op::set, "cloakA", "base", LoadoutSlot::wardrobe}, {Op::set, "cloakB", "base", LoadoutSlot::wardrobe}},
       {"Base Mode wardrobe asset-cloakB ×1"},
       {"wears asset-cloakB derived"}},
      {"a replaced weapon another mode still holds keeps its relation",
       false,
       {{Op::set, "sword", "base", LoadoutSlot::primaryWeapon},
        {Op::set, "sword", "night", LoadoutSlot::secondaryWeapon},
        {Op::set, "bow", "base", LoadoutSlot::primaryWeapon}},
       {"Base Mode primary_weapon asset-bow ×1", "Night secondary_weapon asset-sword ×1"},
       {"uses asset-bow derived", "uses asset-sword derived"}},
      {"a manual relation beside a derived one",
       true,
       {{Op::set, "sword", "base", LoadoutSlot::primaryWeapon}},
       {"Base Mode primary_weapon asset-sword ×1"},
       {"uses asset-sword derived", "uses asset-sword manual"}},
      {"a manual relation outlives the removal and the replacement",
       true,
       {{Op::set, "sword", "base", LoadoutSlot::primaryWeapon},
        {Op::set, "bow", "base", LoadoutSlot::primaryWeapon},
        {Op::set, "sword", "night", LoadoutSlot::primaryWeapon},
        {Op::remove, "sword", "night", LoadoutSlot::primaryWeapon}},
       {"Base Mode primary_weapon asset-bow ×1"},
       {"uses asset-bow derived", "uses asset-sword manual"}},
      {"other kinds make no relation",
       false,
       {{Op::set, "plate", "base", LoadoutSlot::armor},
        {Op::set, "ring", "base", LoadoutSlot::accessory},
        {Op::set, "lamp", "base", LoadoutSlot::carriedItem, 7},
        {Op::set, "braid", "base", LoadoutSlot::hairVariant},
        {Op::set, "wolf", "base", LoadoutSlot::companion},
        {Op::set, "cart", "base", LoadoutSlot::vehicle}},
       {"Base Mode accessory asset-ring ×1", "Base Mode armor asset-plate ×1", "Base Mode carried_item asset-lamp ×7",
        "Base Mode companion asset-wolf ×1", "Base Mode hair_variant asset-braid ×1", "Base Mode vehicle asset-cart ×1"},
       {}},
      {"removing an asset the slot does not hold",
       false,
       {{Op::set, "sword", "base", LoadoutSlot::primaryWeapon},
        {Op::remove, "bow", "base", LoadoutSlot::primaryWeapon}},
       {"Base Mode primary_weapon asset-sword ×1"},
       {"uses asset-sword derived"}},
      {"a quantity update",
       false,
       {{Op::set, "lamp", "base", LoadoutSlot::carriedItem, 2},
        {Op::quantity, "lamp", "base", LoadoutSlot::carriedItem, 5}},
       {"Base Mode carried_item asset-lamp ×5"},
       {}},
      {"every refusal writes nothing",
       false,
       {{Op::set, "sword", "base", LoadoutSlot::primaryWeapon},
        {Op::set, "sword", "gone", LoadoutSlot::primaryWeapon, 1, "Mode not found"},
        {Op::remove, "sword", "gone", LoadoutSlot::primaryWeapon, 1, "Mode not found"},
        {Op::set, "ghost", "base", LoadoutSlot::primaryWeapon, 1, "Asset not found"},
        {Op::set, "sword", "base", LoadoutSlot::primaryWeapon, 0, "Quantity must be at least 1"},
        {Op::set, "wolf", "base", LoadoutSlot::companion, 2, "companion supports quantity 1 only"},
        {Op::set, "cloakA", "base", LoadoutSlot::primaryWeapon, 1,
         "Asset type wardrobe is invalid for primary_weapon"},
        {Op::quantity, "sword", "base", LoadoutSlot::primaryWeapon, 2, "Unknown loadout slot: boots", "boots"},
        {Op::quantity, "sword", "base", LoadoutSlot::wardrobe, 1, "Unknown loadout slot: Wardrobe", "Wardrobe"},
        {Op::quantity, "bow", "base", LoadoutSlot::primaryWeapon, 2, "Loadout entry not found for quantity update"}},
       {"Base Mode primary_weapon asset-sword ×1"},
       {"uses asset-sword derived"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Modes and assets stay from case to case; only entries and relations are emptied, so each
    // case starts with nothing equipped.
    database().execute(QStringLiteral("DELETE FROM character_loadout_entries"));
    database().execute(QStringLiteral("DELETE FROM asset_relations"));
    if (c.manualSword) manualUses("sword");
    for (const SlotStep& step : c.steps) {
      // "gone" is passed on as the id itself, and no mode has it.
      const QString mode = QString::fromLatin1(step.mode) == QLatin1String("gone") ? QStringLiteral("gone")
                                                                                   : modeOf(step.mode);
      const auto run = [&] {
        switch (step.op) {
          case Op::set: loadouts().setSlot(idOf(step.asset), mode, step.quantity, step.slot); break;
          case Op::remove: loadouts().removeSlot(idOf(step.asset), mode, step.slot); break;
          case Op::quantity:
            // updateQuantity takes the slot as text, unlike the other two calls, so only here can
            // an unknown slot such as "boots" be given. Without a text of its own, a step uses the
            // stored value of its slot.
            loadouts().updateQuantity(idOf(step.asset), mode, step.quantity,
                                      step.slotText ? QString::fromLatin1(step.slotText)
                                                    : loadoutSlotValue(step.slot));
            break;
        }
      };
      // Every step is compared, not only those that should fail: a step without a message must
      // give "<no failure>". Removing an asset the slot does not hold counts as such a success.
      EXPECT_EQ(failureOf<ArgumentError>(run),
                step.failure ? QString::fromUtf8(step.failure) : QStringLiteral("<no failure>"));
    }
    // For the refusals this shows that nine failing calls changed nothing: what remains is the one
    // sword set by the first step.
    EXPECT_EQ(entries(), c.entries);
    // Weapons give "uses" and wardrobe items "wears", one derived relation per asset however many
    // entries hold it. With the sword in base and night, removing it from base leaves the
    // relation, and removing it from night as well deletes it. A manual relation to the same asset
    // is left alone.
    EXPECT_EQ(relations(), c.relations);
  }
}

TEST_F(CharacterModeDataTest, AFailureInsideASlotChangeLeavesTheLoadoutWhole) {
  asset(QStringLiteral("sword"), QStringLiteral("weapon"));
  asset(QStringLiteral("bow"), QStringLiteral("weapon"));
  const QString sword = QStringLiteral("asset-sword");
  // Quantity 2 differs from the default of 1, so an entry put back with the wrong quantity would
  // be noticed.
  loadouts().setSlot(sword, base, 2, LoadoutSlot::primaryWeapon);
  const QStringList entriesBefore = entries();
  const QStringList relationsBefore = relations();

  // The relation write comes after the slot's entries were replaced.
  database().execute(QStringLiteral(
      "CREATE TRIGGER refuse_insert BEFORE INSERT ON asset_relations BEGIN SELECT RAISE(ABORT, 'injected'); END"));
  // The bow has no relation yet, so equipping it must insert one, and that is where the trigger
  // strikes. The sword's entry, already replaced by then, has to come back.
  EXPECT_ANY_THROW(loadouts().setSlot(QStringLiteral("asset-bow"), base, 1, LoadoutSlot::primaryWeapon));
  EXPECT_EQ(entries(), entriesBefore);
  EXPECT_EQ(relations(), relationsBefore);

  // The relation delete comes after the entry was removed.
  database().execute(QStringLiteral(
      "CREATE TRIGGER refuse_delete BEFORE DELETE ON asset_relations BEGIN SELECT RAISE(ABORT, 'injected'); END"));
  // No other entry holds the sword, so removing it must also delete its derived relation, which
  // sets off the trigger. If another mode still held it, there would be no row to delete and no
  // failure.
  EXPECT_ANY_THROW(loadouts().removeSlot(sword, base, LoadoutSlot::primaryWeapon));
  EXPECT_EQ(entries(), entriesBefore);
  EXPECT_EQ(relations(), relationsBefore);
}

}  // namespace
}  // namespace zelk::testing
