// The wardrobe, weapon and environment objects: the poster writes (which
// columns change, the asset rename and update time, the refusal of an
// unknown asset that leaves both rows alone) and the orderings of the reads.
#include "database/project/daos/environment_dao.h"
#include "database/project/daos/wardrobe_dao.h"
#include "database/project/daos/weapon_dao.h"

#include "core/errors.h"
#include "dao_fixture.h"

namespace zelk {
namespace {

using testing::DaoTest;
using testing::idsOf;
using testing::mapped;

// Its 5000 seconds differ from the update times the tests store beforehand (2), so a 5000 read
// back from an asset row can only come from the poster write under test.
const DateTime kChanged = DateTime::fromSecondsSinceEpoch(5000, true);

// The fixture gives project p1 one complete wardrobe (w1), one complete weapon (k1) and one bare
// weapon asset (k2). GoogleTest builds a new fixture object and runs SetUp for each test, and the
// two row readers let a test check the kind row and its asset row in one comparison.
class ProductionAssetDaoTest : public DaoTest {
 protected:
  void SetUp() override {
    DaoTest::SetUp();
    // k2 gets an asset row here but no weapons row below; the refusal test and the weapon list
    // check both depend on that gap.
    seed(
        QStringLiteral("INSERT INTO assets (id, project_id, name, type, created_at, updated_at) VALUES "
                       "('w1', 'p1', 'Coat', 'wardrobe', 1, 2), ('k1', 'p1', 'Sabre', 'weapon', 1, 2), "
                       "('k2', 'p1', 'Bow', 'weapon', 1, 2)"));
    // The name is stored twice, here and in assets, so a rename has to reach both rows.
    seed(
        QStringLiteral("INSERT INTO wardrobes (asset_id, project_id, name, category, description, style, notes) "
                       "VALUES ('w1', 'p1', 'Coat', 'outer', 'long coat', 'plain', 'n')"));
    // The length is given as the integer 900 but reads back as 900.0, which is the form the
    // expected strings use.
    seed(
        QStringLiteral("INSERT INTO weapons (asset_id, project_id, name, weapon_type, description, length_mm, "
                       "weight_kg) VALUES ('k1', 'p1', 'Sabre', 'blade', 'curved', 900, 1.5)"));
  }
  // The name appears first from the wardrobe row and again from the asset row, so a rename that
  // reached only one of them would show. There is no WHERE clause because the fixture holds a
  // single wardrobe; a second one would add a line and break every expected string.
  QString wardrobeAndAsset() {
    return shell(
        QStringLiteral("SELECT w.name, w.category, w.description, w.style, w.notes, a.name, a.updated_at "
                       "FROM wardrobes w JOIN assets a ON a.id = w.asset_id"));
  }
  // quote() makes a cleared length print as NULL, where the plain column would not be told apart
  // from an empty text. The inner join gives no line at all for an asset without a weapon row,
  // such as k2.
  QString weaponAndAsset(const QString& id = QStringLiteral("k1")) {
    return shell(QStringLiteral("SELECT w.name, w.weapon_type, w.description, quote(w.length_mm), w.weight_kg, "
                                "a.name, a.updated_at FROM weapons w JOIN assets a ON a.id = w.asset_id "
                                "WHERE w.asset_id = '%1'")
                     .arg(id));
  }
};

// The cases build on each other: the row is not restored between them, so each expected string
// carries the earlier edits. After the style edit, for example, "military" stays in all later
// rows. Reordering or removing a case means rewriting the strings after it.
TEST_F(ProductionAssetDaoTest, WardrobePosterEditsChangeTheirFieldAndMarkTheAssetUpdated) {
  const struct {
    const char* edit;
    WardrobeDao::PosterFields fields;
    const char* stored;
  } cases[] = {
      {"style", {.style = QStringLiteral("military")}, "Coat|outer|long coat|military|n|Coat|5000\n"},
      {"concept", {.description = QStringLiteral("to the knee")}, "Coat|outer|to the knee|military|n|Coat|5000\n"},
      {"category", {.category = QStringLiteral("cloak")}, "Coat|cloak|to the knee|military|n|Coat|5000\n"},
      {"rename", {.name = QStringLiteral("Greatcoat")}, "Greatcoat|cloak|to the knee|military|n|Greatcoat|5000\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edit);
    // Puts the old time back so that the 5000 expected below must come from this case's call and
    // not from the one before.
    seed(QStringLiteral("UPDATE assets SET updated_at = 2"));
    database().wardrobeDao().updatePosterFields(QStringLiteral("w1"), c.fields, kChanged);
    EXPECT_EQ(wardrobeAndAsset(), QLatin1String(c.stored));
  }

  // An edit without a field still finds the wardrobe and marks the asset.
  seed(QStringLiteral("UPDATE assets SET updated_at = 2"));
  // With every field unset the columns keep what the rename case left, and only the update time
  // moves from 2 to 5000.
  database().wardrobeDao().updatePosterFields(QStringLiteral("w1"), {}, kChanged);
  EXPECT_EQ(wardrobeAndAsset(), QStringLiteral("Greatcoat|cloak|to the knee|military|n|Greatcoat|5000\n"));
}

// Length has three outcomes: an unset lengthMm keeps the column, a value replaces it, and
// clearLength stores NULL even when a value is given too. The cases run on one row in sequence:
// 900.0 is kept, becomes 850.5, then NULL despite the 700, and the final rename leaves the NULL
// alone.
TEST_F(ProductionAssetDaoTest, WeaponPosterLengthIsClearedSetOrKept) {
  const struct {
    const char* edit;
    WeaponDao::PosterFields fields;
    const char* stored;
  } cases[] = {
      {"type only keeps the length",
       {.weaponType = QStringLiteral("sabre")},
       "Sabre|sabre|curved|900.0|1.5|Sabre|5000\n"},
      {"length", {.lengthMm = 850.5}, "Sabre|sabre|curved|850.5|1.5|Sabre|5000\n"},
      {"clear wins over a given length",
       {.lengthMm = 700, .clearLength = true},
       "Sabre|sabre|curved|NULL|1.5|Sabre|5000\n"},
      {"rename", {.name = QStringLiteral("Cavalry Sabre")}, "Cavalry Sabre|sabre|curved|NULL|1.5|Cavalry Sabre|5000\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edit);
    // As in the wardrobe test, the time is reset so that each case has to prove its own update.
    seed(QStringLiteral("UPDATE assets SET updated_at = 2"));
    database().weaponDao().updatePosterFields(QStringLiteral("k1"), c.fields, kChanged);
    EXPECT_EQ(weaponAndAsset(), QLatin1String(c.stored));
  }
}

// Covers three ways of missing a kind row: an asset of the right kind without its row (k2), an
// asset of the other kind (w1, k1) and an id with no asset at all.
TEST_F(ProductionAssetDaoTest, PosterEditOfAnAssetWithoutItsKindRowFailsAndWritesNothing) {
  // k2 is a weapon asset whose weapon row was deleted; w1 has no weapon row.
  const struct {
    const char* asset;
    // Selects the DAO that is called, not the kind of the asset: k1 is a weapon sent to the
    // wardrobe DAO.
    bool wardrobe;
    const char* message;
  } cases[] = {
      {"k2", false, "Unknown weapon: k2"},
      {"w1", false, "Unknown weapon: w1"},
      {"k1", true, "Unknown wardrobe: k1"},
      {"nothing", true, "Unknown wardrobe: nothing"},
  };
  // The snapshot takes whole rows, so a changed name, update time or length would show. Only
  // assets needs an ORDER BY, since the other two tables hold one row each.
  const QString before = shell(QStringLiteral("SELECT * FROM assets ORDER BY id")) +
                         shell(QStringLiteral("SELECT * FROM weapons")) +
                         shell(QStringLiteral("SELECT * FROM wardrobes"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const QString id = QLatin1String(c.asset);
    // A try block is used here because the message has to be compared as well as the type.
    try {
      if (c.wardrobe) {
        database().wardrobeDao().updatePosterFields(id, {.name = QStringLiteral("Renamed")}, kChanged);
      } else {
        // Asks for a rename and a cleared length together, so a partial write to either table
        // would differ from the snapshot.
        database().weaponDao().updatePosterFields(id, {.name = QStringLiteral("Renamed"), .clearLength = true},
                                                  kChanged);
      }
      // Reached only when the call returns normally; the failure is not fatal, so the remaining
      // cases still run.
      ADD_FAILURE() << "no error";
    } catch (const StateError& error) {
      EXPECT_EQ(error.message(), QLatin1String(c.message));
    }
    // The same refusal for an edit that sets no field.
    EXPECT_THROW(c.wardrobe ? database().wardrobeDao().updatePosterFields(id, {}, kChanged)
                            : database().weaponDao().updatePosterFields(id, {}, kChanged),
                 StateError);
  }
  // One comparison after the loop covers both calls of all four cases.
  EXPECT_EQ(shell(QStringLiteral("SELECT * FROM assets ORDER BY id")) + shell(QStringLiteral("SELECT * FROM weapons")) +
                shell(QStringLiteral("SELECT * FROM wardrobes")),
            before);
  // The throws must also leave no transaction open, or later writes would run inside it.
  EXPECT_EQ(database().transactionDepth(), 0);
}

// Ordered rows are inserted in the reverse of the expected order, so a read that merely returned
// insertion order would fail. Rows of another owner are added in places to show that the reads
// filter.
TEST_F(ProductionAssetDaoTest, SatelliteReadsFollowTheirOrderingAndOwner) {
  // wrX has priority 0 and belongs to w9, so it would appear in w1's list if the owner were
  // ignored.
  seed(
      QStringLiteral("INSERT INTO wardrobe_references (id, wardrobe_id, reference_type, file_path, priority) "
                     "VALUES ('wr2', 'w1', 'f', 'b', 2), ('wr0', 'w1', 'f', 'a', 0), ('wrX', 'w9', 'f', 'x', 0)"));
  seed(
      QStringLiteral("INSERT INTO wardrobe_colors (id, wardrobe_id, name, hex_value, sort_order) VALUES "
                     "('wc2', 'w1', 'b', '#2', 2), ('wc1', 'w1', 'a', '#1', 1)"));
  seed(
      QStringLiteral("INSERT INTO wardrobe_components (id, wardrobe_id, name, component_type, sort_order) VALUES "
                     "('wm2', 'w1', 'b', 't', 2), ('wm1', 'w1', 'a', 't', 1)"));
  seed(
      QStringLiteral("INSERT INTO wardrobe_variants (id, wardrobe_id, name) VALUES ('wv', 'w1', 'v'), "
                     "('wvX', 'w9', 'x')"));
  seed(
      QStringLiteral("INSERT INTO weapon_references (id, weapon_id, reference_type, file_path, priority) VALUES "
                     "('kr2', 'k1', 'f', 'b', 2), ('kr0', 'k1', 'f', 'a', 0)"));
  seed(
      QStringLiteral("INSERT INTO weapon_colors (id, weapon_id, name, hex_value, sort_order) VALUES "
                     "('kc2', 'k1', 'b', '#2', 2), ('kc1', 'k1', 'a', '#1', 1)"));
  seed(
      QStringLiteral("INSERT INTO weapon_measurements (id, weapon_id, label, value, unit, sort_order) VALUES "
                     "('km2', 'k1', 'b', 2, 'cm', 2), ('km1', 'k1', 'a', 1, 'cm', 1)"));
  seed(
      QStringLiteral("INSERT INTO weapon_components (id, weapon_id, name, component_type, sort_order) VALUES "
                     "('kp2', 'k1', 'b', 't', 2), ('kp1', 'k1', 'a', 't', 1)"));
  seed(QStringLiteral("INSERT INTO weapon_energy_profiles (weapon_id, energy_type) VALUES ('k1', 'plasma')"));
  // e-x is in project p2, and its name Aaa would sort first if the project filter were missing.
  seed(
      QStringLiteral("INSERT INTO environments (asset_id, project_id, name) VALUES ('e-z', 'p1', 'Zeta'), "
                     "('e-a', 'p1', 'alpha'), ('e-b', 'p1', 'Beta'), ('e-x', 'p2', 'Aaa')"));
  // Rain comes first both by insertion and by name, so only the default flag can put sun ahead of
  // it.
  seed(
      QStringLiteral("INSERT INTO environment_weather_profiles (id, environment_id, name, weather_preset, "
                     "is_default) VALUES ('rain', 'e-z', 'Rain', 'rain', 0), ('sun', 'e-z', 'Sun', 'clear', 1)"));
  seed(
      QStringLiteral("INSERT INTO environment_zones (id, environment_id, name, sort_order) VALUES "
                     "('z2', 'e-z', 'b', 2), ('z1', 'e-z', 'a', 1)"));
  seed(
      QStringLiteral("INSERT INTO environment_continuity_states (id, environment_id, name, created_at) VALUES "
                     "('later', 'e-z', 'b', 20), ('earlier', 'e-z', 'a', 10)"));
  seed(
      QStringLiteral("INSERT INTO environment_lighting_profiles (id, environment_id, name, time_preset) VALUES "
                     "('dusk', 'e-z', 'Dusk', 'dusk'), ('other', 'e-a', 'Noon', 'noon')"));

  WardrobeDao& wardrobes = database().wardrobeDao();
  WeaponDao& weapons = database().weaponDao();
  EnvironmentDao& environments = database().environmentDao();
  // The reads run while this array is being built, before the loop; the loop only compares the
  // collected ids.
  const struct {
    const char* read;
    QStringList ids;
    QStringList expected;
  } cases[] = {
      {"wardrobe references", idsOf(wardrobes.getReferences(QStringLiteral("w1"))), {"wr0", "wr2"}},
      {"wardrobe colours", idsOf(wardrobes.getColors(QStringLiteral("w1"))), {"wc1", "wc2"}},
      {"wardrobe components", idsOf(wardrobes.getComponents(QStringLiteral("w1"))), {"wm1", "wm2"}},
      {"wardrobe variants", idsOf(wardrobes.getVariants(QStringLiteral("w1"))), {"wv"}},
      {"weapon references", idsOf(weapons.getReferences(QStringLiteral("k1"))), {"kr0", "kr2"}},
      {"weapon colours", idsOf(weapons.getColors(QStringLiteral("k1"))), {"kc1", "kc2"}},
      {"weapon measurements", idsOf(weapons.getMeasurements(QStringLiteral("k1"))), {"km1", "km2"}},
      {"weapon components", idsOf(weapons.getComponents(QStringLiteral("k1"))), {"kp1", "kp2"}},
      {"weapon variants", idsOf(weapons.getVariants(QStringLiteral("k1"))), {}},
      // Code point order: upper case before lower case.
      {"environments",
       mapped(environments.getEnvironments(QStringLiteral("p1")), [](const db::Environment& e) { return e.name(); }),
       {"Beta", "Zeta", "alpha"}},
      {"weather, default first", idsOf(environments.getWeatherProfiles(QStringLiteral("e-z"))), {"sun", "rain"}},
      {"zones", idsOf(environments.getZones(QStringLiteral("e-z"))), {"z1", "z2"}},
      {"continuity states", idsOf(environments.getContinuityStates(QStringLiteral("e-z"))), {"earlier", "later"}},
      {"lighting", idsOf(environments.getLightingProfiles(QStringLiteral("e-z"))), {"dusk"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.read);
    EXPECT_EQ(c.ids, c.expected);
  }

  EXPECT_EQ(mapped(wardrobes.getWardrobes(QStringLiteral("p1")), [](const db::Wardrobe& w) { return w.assetId(); }),
            QStringList({"w1"}));
  EXPECT_EQ(wardrobes.getWardrobe(QStringLiteral("k1")), std::nullopt);
  // k2 is a weapon asset of p1 yet is not listed, because the list follows the weapon rows and not
  // the asset type.
  EXPECT_EQ(mapped(weapons.getWeapons(QStringLiteral("p1")), [](const db::Weapon& w) { return w.assetId(); }),
            QStringList({"k1"}));
  EXPECT_EQ(weapons.getWeapon(QStringLiteral("k1"))->lengthMm(), 900.0);
  EXPECT_EQ(weapons.getEnergyProfile(QStringLiteral("k1"))->energyType(), QStringLiteral("plasma"));
  EXPECT_EQ(weapons.getEnergyProfile(QStringLiteral("k2")), std::nullopt);
  // Lookup by id is not tied to a project: e-x is found although the list for p1 leaves it out.
  EXPECT_EQ(environments.getEnvironment(QStringLiteral("e-x"))->projectId(), QStringLiteral("p2"));
  EXPECT_EQ(environments.getEnvironment(QStringLiteral("k1")), std::nullopt);
}

}  // namespace
}  // namespace zelk
