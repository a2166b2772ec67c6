// The read side of weapons, wardrobe items, environments, creatures and
// props over an open project, and the workspace families with no session.
#include "database/project/daos/weapon_dao.h"
#include "features/creatures/data/creature_repository.h"
#include "features/environment/data/environment_repository_impl.h"
#include "features/props/data/prop_repository.h"
#include "features/wardrobe/application/wardrobe_workspace_providers.h"
#include "features/wardrobe/data/wardrobe_repository_impl.h"
#include "features/weapon/application/weapon_workspace_providers.h"
#include "features/weapon/data/weapon_repository_impl.h"
#include "production_fixture.h"

namespace zelk::testing {
namespace {

// Each test seeds rows straight into the project's database, then reads them back through a
// repository or a workspace provider and compares whole models. The helpers fill only the
// identifying columns, so a test adds satellite rows such as variants or weather profiles itself,
// under the same asset id. Rows are often inserted in an order that differs from the expected one,
// so that a wrong sort shows up. Reads that return a future go through `blockingWait`; the
// creature and prop repositories answer directly. The last test reads through the container
// instead, and depends on reading once before the project is closed.
class ProductionRepositoryTest : public ProductionTest {
 protected:
  void weapon(const QString& id, const QString& name) {
    seed(QStringLiteral("INSERT INTO weapons (asset_id, project_id, name, weapon_type) VALUES (?, ?, ?, 'Sword')"),
         {id, projectId(), name});
  }
  void environment(const QString& id, const QString& name) {
    seed(QStringLiteral("INSERT INTO environments (asset_id, project_id, name) VALUES (?, ?, ?)"),
         {id, projectId(), name});
  }
  // The category is raw text rather than a `CreatureCategory`, so a test can store a spelling that
  // the enum does not have.
  void creature(const QString& id, const QString& name, const QString& category) {
    seed(QStringLiteral("INSERT INTO creatures (asset_id, project_id, name, category) VALUES (?, ?, ?, ?)"),
         {id, projectId(), name, category});
  }
};

TEST_F(ProductionRepositoryTest, TheWeaponBundleCarriesTheEnergyProfileOnlyWhenOneIsStored) {
  weapon(QStringLiteral("w1"), QStringLiteral("Fang"));
  // The ids run against the insertion order: sorting by id would put v1, Normal, first and fail
  // the check below.
  seed(QStringLiteral("INSERT INTO weapon_variants (id, weapon_id, name) VALUES ('v2', 'w1', 'Dark'), "
                      "('v1', 'w1', 'Normal')"));
  // Blade comes first by insertion, by id and by label, so Grip can only lead the result through
  // its lower sort_order.
  seed(QStringLiteral("INSERT INTO weapon_measurements (id, weapon_id, label, value, unit, sort_order) VALUES "
                      "('m1', 'w1', 'Blade', 80.5, 'cm', 2), ('m2', 'w1', 'Grip', 20, 'cm', 1)"));
  WeaponRepositoryImpl repository(database(), projectId());
  WeaponWorkspaceData data = blockingWait(repository.getWorkspaceData(QStringLiteral("w1")));
  // With no profile row the energy is absent, not an object with blank fields.
  EXPECT_FALSE(data.energy.has_value());
  EXPECT_EQ(data.variants, (std::vector<WeaponVariantInfo>{{"Dark"}, {"Normal"}})) << "table order";
  EXPECT_EQ(data.measurements, (std::vector<WeaponMeasurementInfo>{{"Grip", 20, "cm"}, {"Blade", 80.5, "cm"}}));

  // The same repository object is asked again after this insert, so its second answer has to come
  // from the database and not from anything kept from the first call.
  seed(QStringLiteral("INSERT INTO weapon_energy_profiles (weapon_id, energy_type, activation, emission_color) "
                      "VALUES ('w1', 'plasma', 'On draw', '#33CCFF')"));
  data = blockingWait(repository.getWorkspaceData(QStringLiteral("w1")));
  EXPECT_EQ(data.energy, (WeaponEnergyInfo{QStringLiteral("On draw"), QStringLiteral("#33CCFF")}));
  // An unknown id gives the empty bundle and does not throw.
  EXPECT_EQ(blockingWait(repository.getWorkspaceData(QStringLiteral("missing"))), WeaponWorkspaceData::empty());
}

TEST_F(ProductionRepositoryTest, CreatureCategoriesReadByExactNameAndOtherwiseAsUnknown) {
  // The match is case-sensitive: "Companion" differs from the stored name by one letter and
  // already reads as unknown, just like an empty text.
  const struct {
    const char* stored;
    CreatureCategory read;
  } cases[] = {{"companion", CreatureCategory::companion},
               {"Companion", CreatureCategory::unknown},
               {"", CreatureCategory::unknown},
               {"dragon", CreatureCategory::dragon}};
  CreatureRepository repository(database());
  int index = 0;
  for (const auto& [stored, read] : cases) {
    // The ids run c0 to c3 and serve as names too, so a listing sorted by name returns the
    // creatures in the order of the cases.
    const QString id = QStringLiteral("c%1").arg(index++);
    creature(id, id, QString::fromUtf8(stored));
    EXPECT_EQ(repository.getCreature(id)->category, read) << stored;
  }
  std::vector<CreatureCategory> listed;
  for (const CreatureModel& model : repository.listForProject(projectId())) listed.push_back(model.category);
  // Creatures with an unreadable category stay in the listing as unknown; all four rows come back.
  EXPECT_EQ(listed, (std::vector<CreatureCategory>{CreatureCategory::companion, CreatureCategory::unknown,
                                                   CreatureCategory::unknown, CreatureCategory::dragon}));
  EXPECT_FALSE(repository.getCreature(QStringLiteral("missing")).has_value());
}

TEST_F(ProductionRepositoryTest, TheEnvironmentBundleTakesTheDefaultWeatherAndTheLatestContinuityState) {
  environment(QStringLiteral("e1"), QStringLiteral("Harbour"));
  // The default profile is the second row and has the later id, so taking the first one would give
  // clear, 0.2 and 0.9 instead of the storm.
  seed(QStringLiteral("INSERT INTO environment_weather_profiles (id, environment_id, name, weather_preset, intensity, "
                      "visibility, is_default) VALUES ('a', 'e1', 'Dry', 'clear', 0.2, 0.9, 0), "
                      "('b', 'e1', 'Storm', 'storm', 0.8, 0.3, 1)"));
  // Only the first element spells out `std::tuple`; the list takes its element type from it, and
  // the other braces convert to that type.
  for (const auto& [id, name, at] : {std::tuple{"s1", "Before", 100}, {"s2", "During", 200}, {"s3", "After", 300}}) {
    seed(QStringLiteral("INSERT INTO environment_continuity_states (id, environment_id, name, created_at) "
                        "VALUES (?, 'e1', ?, ?)"),
         {QString::fromUtf8(id), QString::fromUtf8(name), at});
  }
  EnvironmentRepositoryImpl repository(database(), projectId());
  const EnvironmentWorkspaceData data = blockingWait(repository.getWorkspaceData(QStringLiteral("e1")));
  EXPECT_EQ(data.weather, (EnvironmentWeatherData{QStringLiteral("storm"), 0.8, 0.3}));
  // The state with the highest created_at wins: 300 beats 100 and 200.
  EXPECT_EQ(data.continuityState, QStringLiteral("After"));
  EXPECT_FALSE(data.lighting.has_value());
  EXPECT_EQ(blockingWait(repository.getWorkspaceData(QStringLiteral("missing"))), EnvironmentWorkspaceData{});
}

TEST_F(ProductionRepositoryTest, ListingsByNameUseBinaryOrderAndWeaponsAndWardrobeKeepTableOrder) {
  const QStringList inserted{QStringLiteral("alpha"), QStringLiteral("Zed"), QStringLiteral("beta")};
  // Binary order compares character codes, and Z (90) comes before a (97). These three names tell
  // the possible orders apart: binary gives Zed, alpha, beta; ignoring case gives alpha, beta,
  // Zed; insertion gives alpha, Zed, beta.
  const QStringList byName{QStringLiteral("Zed"), QStringLiteral("alpha"), QStringLiteral("beta")};
  for (int i = 0; i < inserted.size(); ++i) {
    const QString name = inserted[i];
    // One letter in front of the name keeps the ids of the five families apart, as in calpha,
    // ealpha and walpha.
    creature(QStringLiteral("c") + name, name, QStringLiteral("animal"));
    environment(QStringLiteral("e") + name, name);
    weapon(QStringLiteral("w") + name, name);
    seed(QStringLiteral("INSERT INTO props (asset_id, project_id, name, category) VALUES (?, ?, ?, 'other')"),
         {QStringLiteral("p") + name, projectId(), name});
    seed(QStringLiteral("INSERT INTO wardrobes (asset_id, project_id, name) VALUES (?, ?, ?)"),
         {QStringLiteral("d") + name, projectId(), name});
  }
  // Another project's rows are never listed.
  seed(QStringLiteral("INSERT INTO props (asset_id, project_id, name, category) VALUES ('x', 'other', 'A', 'other')"));
  const auto names = [](const auto& models) {
    QStringList out;
    for (const auto& model : models) out << model.name;
    return out;
  };
  EXPECT_EQ(names(CreatureRepository(database()).listForProject(projectId())), byName);
  EXPECT_EQ(names(PropRepository(database()).listForProject(projectId())), byName);
  // The temporary repository lives until the end of the full expression, so it is still there
  // while `blockingWait` waits for its future.
  EXPECT_EQ(names(blockingWait(EnvironmentRepositoryImpl(database(), projectId()).getEnvironments())), byName);
  EXPECT_EQ(names(blockingWait(WeaponRepositoryImpl(database(), projectId()).getWeapons())), inserted);
  EXPECT_EQ(names(blockingWait(WardrobeRepositoryImpl(database(), projectId()).getWardrobes())), inserted);
}

TEST_F(ProductionRepositoryTest, CreatureSatellitesKeepTheirOrders) {
  creature(QStringLiteral("c1"), QStringLiteral("Moth"), QStringLiteral("spirit"));
  // Insertion order is the only one that fits: sorting by id or by name, or putting the default
  // mode first, would each put Hunt before Rest.
  seed(QStringLiteral("INSERT INTO creature_modes (id, creature_id, name, default_mode) VALUES ('z', 'c1', 'Rest', 0), "
                      "('a', 'c1', 'Hunt', 1)"));
  seed(QStringLiteral("INSERT INTO creature_abilities (id, creature_id, name, sort_order) VALUES ('k', 'c1', 'Glow', 2), "
                      "('j', 'c1', 'Fly', 1)"));
  // Length, weight and features are left out on purpose. The missing numbers must come back as
  // `nullopt`, distinct from a measured 0, while the missing text comes back as an empty string.
  seed(QStringLiteral("INSERT INTO creature_physical_profiles (creature_id, height_cm, body_structure) VALUES "
                      "('c1', 12.5, 'Winged')"));
  CreatureRepository repository(database());
  EXPECT_EQ(repository.modesFor(QStringLiteral("c1")),
            (std::vector<CreatureModeModel>{{"z", "Rest", "", false}, {"a", "Hunt", "", true}}))
      << "insertion order";
  EXPECT_EQ(repository.abilitiesFor(QStringLiteral("c1")),
            (std::vector<CreatureAbilityModel>{{"j", "Fly", ""}, {"k", "Glow", ""}}));
  EXPECT_EQ(repository.getPhysicalProfile(QStringLiteral("c1")),
            (CreaturePhysicalProfile{12.5, std::nullopt, std::nullopt, QStringLiteral("Winged"), QString()}));
  EXPECT_FALSE(repository.getPhysicalProfile(QStringLiteral("missing")).has_value());
}

TEST_F(ProductionRepositoryTest, WithoutASessionTheFamiliesGiveNothingAndTouchNoDatabase) {
  weapon(QStringLiteral("w1"), QStringLiteral("Fang"));
  seed(QStringLiteral("INSERT INTO wardrobes (asset_id, project_id, name) VALUES ('d1', ?, 'Cloak')"), {projectId()});
  seed(QStringLiteral("INSERT INTO weapon_variants (id, weapon_id, name) VALUES ('v1', 'w1', 'Normal')"));
  const auto read = [this](const auto& provider) { return blockingWait(container->future(provider)); };
  // These first reads show that the rows can be reached through the providers, so the empty
  // answers after closing come from the missing session and not from missing data.
  ASSERT_EQ(read(weaponWorkspaceProvider(QStringLiteral("w1")))->name, QStringLiteral("Fang"));
  EXPECT_EQ(read(weaponWorkspaceDetailsProvider(QStringLiteral("w1"))).variants.size(), 1u);
  EXPECT_EQ(read(wardrobeWorkspaceProvider(QStringLiteral("d1")))->name, QStringLiteral("Cloak"));

  // Closing the project closes its database: any read through it would fail.
  const std::shared_ptr<ProjectSession> closed = std::move(session);
  // `closed` still holds the session object, which is what allows its database to be asked once
  // more after the project is closed.
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  // This gives the checks below their force: a provider that still went to the old database would
  // throw out of `read` instead of returning an empty value.
  EXPECT_ANY_THROW(closed->database().weaponDao().getWeapon(QStringLiteral("w1")));
  EXPECT_FALSE(read(weaponWorkspaceProvider(QStringLiteral("w1"))).has_value());
  // The details families answer with their empty bundle, the item families with an absent
  // optional.
  EXPECT_EQ(read(weaponWorkspaceDetailsProvider(QStringLiteral("w1"))), WeaponWorkspaceData::empty());
  EXPECT_FALSE(read(wardrobeWorkspaceProvider(QStringLiteral("d1"))).has_value());
  EXPECT_EQ(read(wardrobeWorkspaceDetailsProvider(QStringLiteral("d1"))), WardrobeWorkspaceData::empty());
}

}  // namespace
}  // namespace zelk::testing
