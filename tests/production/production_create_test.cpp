// Creating each production kind in a created project: its rows as the
// sqlite3 shell reads them, exactly its folder tree inside the package, the
// name as given, and a failure that leaves neither a row nor a folder.
#include "core/time/clock.h"
#include "database/project/daos/asset_dao.h"
#include "features/creatures/application/create_creature_service.h"
#include "features/environment/application/create_environment_service.h"
#include "features/production_assets/application/production_asset_creation.h"
#include "features/props/application/create_prop_service.h"
#include "features/wardrobe/application/create_wardrobe_service.h"
#include "features/weapon/application/create_weapon_service.h"
#include "production_fixture.h"
#include "support/async/blocking_wait.h"
#include "project_store/project_package/project_package_service.h"

#include <QFile>
#include <QUuid>

namespace zelk::testing {
namespace {

using CreateCall = std::function<QString(ProjectDatabase&, const ProjectPackage&, const Clock&, const QString& name,
                                         const QString& projectId)>;

// One production kind as the tests below see it: how to create an asset and what must then be
// found in the database and on disk. Each test runs its checks over the whole table, so a new kind
// needs one more entry here, its name in the list of added folders, and its last table in the
// failing-insert test.
struct CreateCase {
  const char* type;
  // The directory below assets/ that holds this kind. It can't be derived from the type, since
  // "weapon" goes to "weapons" but "wardrobe" stays singular.
  const char* folder;
  // Returns the id of the new asset, which the tests use to find both its rows and its folder.
  CreateCall create;
  // What the kind's rows read back as; %1 is the new id.
  const char* rowsSql;
  // The sqlite3 shell separates columns with a bar, so a variant called Normal that is the default
  // reads "Normal|1".
  const char* rows;
  // Every path below the asset's folder, sorted and joined with commas. It is compared whole, so
  // an extra folder or a stray file fails just like a missing one.
  const char* tree;
};

QString joined(const QStringList& list) { return list.join(QLatin1Char(',')); }

// Built on first use and shared by reference, so the entries must stay unchanged by the tests.
const std::vector<CreateCase>& createCases() {
  static const std::vector<CreateCase> cases{
      {"weapon", "weapons",
       [](ProjectDatabase& d, const ProjectPackage& p, const Clock& c, const QString& n, const QString& id) {
         // The query joins the variant and the preservation profile, so a missing one gives no
         // line and a second variant gives a second line. Of the six locks at the end only
         // effect_lock reads 0.
         return CreateWeaponService(d, p, c).create(n, id);
       },
       "SELECT w.weapon_type, v.name, v.is_default, pp.geometry_lock, pp.material_lock, pp.color_lock, "
       "pp.core_lock, pp.scale_lock, pp.effect_lock FROM weapons w JOIN weapon_variants v ON v.weapon_id = "
       "w.asset_id JOIN weapon_preservation_profiles pp ON pp.weapon_id = w.asset_id WHERE w.asset_id = '%1';",
       "custom|Normal|1|1|1|1|1|1|0",
       "exports,generated,references,references/closeup,references/effects,references/material,"
       "references/orthographic,thumbnails"},
      {"wardrobe", "wardrobe",
       [](ProjectDatabase& d, const ProjectPackage& p, const Clock& c, const QString& n, const QString& id) {
         return CreateWardrobeService(d, p, c).create(n, id);
       },
       "SELECT v.name, v.is_default FROM wardrobes w JOIN wardrobe_variants v ON v.wardrobe_id = w.asset_id "
       "WHERE w.asset_id = '%1';",
       "Normal|1", "exports,generated,materials,references,thumbnails"},
      {"environment", "environments",
       [](ProjectDatabase& d, const ProjectPackage& p, const Clock& c, const QString& n, const QString& id) {
         // The query joins four parts with semicolons: the type, the weather profiles, the
         // lighting profiles and the number of physics profiles. Without a weather or lighting row
         // group_concat is NULL, which makes the whole text NULL and the shell's output empty; a
         // second profile would show up after a comma.
         return CreateEnvironmentService(d, p, c).create(n, id);
       },
       "SELECT e.environment_type || ';' || (SELECT group_concat(name || '/' || weather_preset || '/' || is_default) "
       "FROM environment_weather_profiles WHERE environment_id = e.asset_id) || ';' || (SELECT group_concat(name || "
       "'/' || time_preset) FROM environment_lighting_profiles WHERE environment_id = e.asset_id) || ';' || (SELECT "
       "COUNT(*) FROM environment_physics_profiles WHERE environment_id = e.asset_id) FROM environments e "
       "WHERE e.asset_id = '%1';",
       "custom;Default/clear/1;Default/noon;1",
       "exports,generated,references,references/continuity,references/exterior,references/interior,"
       "references/lighting,references/materials,references/weather,thumbnails"},
      {"creature", "creatures",
       [](ProjectDatabase& d, const ProjectPackage& p, const Clock& c, const QString& n, const QString& id) {
         // This service also takes a category, fixed here to companion so the call fits the common
         // signature. It comes back as the first column; the two ones after it mean no species and
         // one physical profile.
         return CreateCreatureService(d, p, c).create(CreatureCategory::companion, n, id);
       },
       "SELECT c.category, c.species_id IS NULL, (SELECT COUNT(*) FROM creature_physical_profiles WHERE creature_id = "
       "c.asset_id) FROM creatures c WHERE c.asset_id = '%1';",
       "companion|1|1", "exports,generated,references,references/detail-sheet,references/modes,thumbnails"},
      {"prop", "props",
       [](ProjectDatabase& d, const ProjectPackage& p, const Clock& c, const QString& n, const QString& id) {
         // The expected "other|0|1" reads as the default category, not story critical, and one
         // specification row.
         return CreatePropService(d, p, c).create(n, id);
       },
       "SELECT p.category, p.story_critical, (SELECT COUNT(*) FROM prop_specifications WHERE prop_id = p.asset_id) "
       "FROM props p WHERE p.asset_id = '%1';",
       "other|0|1", "exports,generated,references,references/detail-sheet,references/states,thumbnails"},
  };
  return cases;
}

class ProductionCreateTest : public ProductionTest {
 protected:
  QString assetFolder(const CreateCase& c, const QString& id) const {
    return package->root() + QStringLiteral("/assets/") + QLatin1String(c.folder) + QLatin1Char('/') + id;
  }
  QString rowCount(const QString& id) {
    return shell(QStringLiteral("SELECT (SELECT COUNT(*) FROM assets WHERE id = '%1') + (SELECT COUNT(*) FROM "
                                "assets);")
                     .arg(id))
        .trimmed();
  }
};

TEST_F(ProductionCreateTest, EachKindGetsItsRowsAndExactlyItsFolderTree) {
  const DateTime moment = DateTime::localFromFields(2025, 6, 1, 9, 30);
  // The fixed clock makes the creation time predictable, so the stored value can be compared with
  // this moment instead of a range.
  m_clock.set(moment);
  const auto folders = [this] {
    return QDir(package->assetsDirectory()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  };
  // Folders the package already has are noted first and taken out at the end, leaving the ones the
  // creations added.
  const QStringList before = folders();
  for (const CreateCase& c : createCases()) {
    SCOPED_TRACE(c.type);
    const QString id = c.create(database(), *package, m_clock, QStringLiteral("Lintang"), projectId());
    // Version 4, lower case and 36 characters together mean a random UUID with hyphens and without
    // braces. The id is also the folder name, so its spelling matters.
    EXPECT_TRUE(QUuid::fromString(id).version() == QUuid::Random && id == id.toLower() && id.size() == 36)
        << id.toStdString();
    // Comparisons and IS NULL print 1 or 0. After the type and name come the matching project,
    // equal timestamps, version 1.0.0, an empty description between two bars, no thumbnail and not
    // a favourite.
    EXPECT_EQ(shell(QStringLiteral("SELECT type, name, project_id = '%2', created_at = updated_at, version, "
                                   "description, thumbnail_path IS NULL, favorite FROM assets WHERE id = '%1';")
                        .arg(id, projectId()))
                  .trimmed(),
              QLatin1String(c.type) + QStringLiteral("|Lintang|1|1|1.0.0||1|0"));
    // Compared in whole seconds, read back through the DAO and not the shell, so the stored time
    // is also known to convert back.
    EXPECT_EQ(database().assetDao().getById(id)->createdAt().secondsSinceEpoch(), moment.secondsSinceEpoch());
    EXPECT_EQ(shell(QString::fromUtf8(c.rowsSql).arg(id)).trimmed(), QString::fromUtf8(c.rows));
    EXPECT_EQ(joined(tree(assetFolder(c, id))), QString::fromUtf8(c.tree));
  }
  // Only the five kind folders are new, "wardrobe" in the singular.
  QStringList added = folders();
  for (const QString& old : before) added.removeOne(old);
  EXPECT_EQ(joined(added), QStringLiteral("creatures,environments,props,wardrobe,weapons"));
}

TEST_F(ProductionCreateTest, TheNameIsStoredExactlyAsGiven) {
  for (const CreateCase& c : createCases()) {
    // The null string checks more than emptiness: if it were stored as SQL NULL, the concatenation
    // would be NULL and the output blank instead of "[]".
    for (const QString& name : {QStringLiteral("  x "), QString()}) {
      const QString id = c.create(database(), *package, m_clock, name, projectId());
      // The brackets protect the spaces of the name from trimmed(), which is only meant to remove
      // the shell's line end. "  x " has to come back as "[  x ]".
      EXPECT_EQ(shell(QStringLiteral("SELECT '[' || name || ']' FROM assets WHERE id = '%1';").arg(id)).trimmed(),
                QLatin1Char('[') + name + QLatin1Char(']'))
          << c.type;
    }
  }
}

TEST_F(ProductionCreateTest, APackageInACustomLocationGetsTheFoldersInsideItself) {
  QTemporaryDir elsewhere;
  ProjectPackageService custom(elsewhere.path() + QStringLiteral("/Custom"), m_clock);
  // The package gets its own database, opened next, so both the rows and the folders of these
  // creations belong to it and not to the fixture's project.
  const ProjectPackage moved = blockingWait(custom.create(QStringLiteral("About"), QStringLiteral("Far")));
  const auto customDatabase = openProjectDatabase(moved.databaseFile());
  // Taken after the custom package exists and before the first creation, so any difference at the
  // end comes from the creations alone.
  const QStringList before = tree(root());
  for (const CreateCase& c : createCases()) {
    const QString id = c.create(*customDatabase, moved, m_clock, QStringLiteral("Far"), moved.projectId());
    // Every kind's tree has a "generated" folder, which makes it a fitting probe for all of them.
    EXPECT_TRUE(QDir(moved.root() + QStringLiteral("/assets/") + QLatin1String(c.folder) + QLatin1Char('/') + id +
                     QStringLiteral("/generated"))
                    .exists())
        << c.type;
    EXPECT_FALSE(id.contains(QLatin1Char('\\')));
  }
  EXPECT_EQ(tree(root()), before) << "nothing under the default projects root";
  EXPECT_TRUE(tree(elsewhere.path()).filter(QStringLiteral("\\")).isEmpty()) << "no name holds a backslash";
  // The database file lies inside the temporary directory, so it is closed before that directory
  // is removed at the end of the test.
  customDatabase->close();
}

TEST_F(ProductionCreateTest, AFileWhereTheKindFolderBelongsFailsTheCallAndLeavesNothing) {
  for (const CreateCase& c : createCases()) {
    SCOPED_TRACE(c.type);
    const QString kindFolder = package->assetsDirectory() + QLatin1Char('/') + QLatin1String(c.folder);
    // Creates the assets directory itself if it isn't there yet; the blocking file below could not
    // be written without it.
    QDir(package->assetsDirectory()).mkpath(QStringLiteral("."));
    // A plain file with the kind folder's name makes it impossible to create a directory at that
    // path.
    writeTextFile(kindFolder, "not a folder");
    const QStringList before = tree(package->assetsDirectory());
    EXPECT_THROW(c.create(database(), *package, m_clock, QStringLiteral("Blocked"), projectId()), FileSystemException);
    // The listing includes the blocking file, so cleaning up after the failure must not remove
    // what was there before the call.
    EXPECT_EQ(tree(package->assetsDirectory()), before);
    EXPECT_EQ(shell(QStringLiteral("SELECT COUNT(*) FROM assets;")).trimmed(), QStringLiteral("0"));
    // Removed so that the next kind starts without the blocking file of this one.
    QFile::remove(kindFolder);
  }
}

TEST_F(ProductionCreateTest, AFailingInsertLeavesNoRowAndNoFolder) {
  // The last companion insert of every kind fails, after the rows before it.
  const struct {
    const char* type;
    const char* table;
  } lastTables[] = {{"weapon", "weapon_preservation_profiles"},
                    {"wardrobe", "wardrobe_variants"},
                    {"environment", "environment_physics_profiles"},
                    {"creature", "creature_physical_profiles"},
                    {"prop", "prop_specifications"}};
  for (const auto& [type, table] : lastTables) {
    // ABORT undoes only the refused statement and leaves an open transaction with its earlier
    // rows. The zero count below is therefore reached only if the creation undoes those rows too.
    seed(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END;")
             .arg(QLatin1String(table)));
  }
  for (const CreateCase& c : createCases()) {
    SCOPED_TRACE(c.type);
    EXPECT_ANY_THROW(c.create(database(), *package, m_clock, QStringLiteral("Refused"), projectId()));
    // Counts can't be negative, so a sum of 0 means that each table listed is empty.
    EXPECT_EQ(shell(QStringLiteral("SELECT (SELECT COUNT(*) FROM assets) + (SELECT COUNT(*) FROM weapons) + "
                                   "(SELECT COUNT(*) FROM weapon_variants) + (SELECT COUNT(*) FROM wardrobes) + "
                                   "(SELECT COUNT(*) FROM environments) + (SELECT COUNT(*) FROM "
                                   "environment_weather_profiles) + (SELECT COUNT(*) FROM creatures) + "
                                   "(SELECT COUNT(*) FROM props);"))
                  .trimmed(),
              QStringLiteral("0"));
    // The tree of a folder that doesn't exist is empty too, so this holds whether or not the kind
    // folder itself remains.
    EXPECT_EQ(joined(tree(package->assetsDirectory() + QLatin1Char('/') + QLatin1String(c.folder))), QString())
        << "the asset folder is gone";
  }
}

// Killed after its folders were made and before its rows committed, a
// creation leaves an empty tree under an id no row has, and maybe a kind
// folder holding nothing else; the next open takes them away, and leaves a
// committed asset's folder and any folder holding a file. A creation takes
// away nothing but its own failure.
TEST_F(ProductionCreateTest, AnEmptyTreeLeftByAKilledCreationGoesWithTheNextOpen) {
  // Runs the cleanup for one kind folder and waits for it, so the folder checks after each call
  // see its finished result.
  const auto sweep = [this](const QString& kindFolder) {
    blockingWait(removeUncommittedAssetFolders(database(), *package, {kindFolder}, async::StopFlag()));
  };
  for (const CreateCase& c : createCases()) {
    SCOPED_TRACE(c.type);
    const QString kindFolder = package->assetsDirectory() + QLatin1Char('/') + QLatin1String(c.folder);
    // Only the killed creation's tree: the kind folder goes with it.
    const QString alone = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Imitates the killed creation by making its folders directly, with no row written for the id.
    ASSERT_TRUE(QDir(kindFolder).mkpath(alone + QStringLiteral("/references/closeup")));
    sweep(QLatin1String(c.folder));
    EXPECT_FALSE(QFileInfo::exists(kindFolder));

    // This asset's folders are as empty as the abandoned ones, so only its row can be what keeps
    // them.
    const QString committed = c.create(database(), *package, m_clock, QStringLiteral("Kept"), projectId());
    const QString left = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString withFile = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_TRUE(QDir(kindFolder).mkpath(left + QStringLiteral("/references/closeup")));
    // This id has no row either, but the file written into it below must protect the whole folder.
    ASSERT_TRUE(QDir(kindFolder).mkpath(withFile + QStringLiteral("/generated")));
    writeTextFile(kindFolder + QLatin1Char('/') + withFile + QStringLiteral("/generated/note.txt"), "someone's");
    // Empty and without a row, yet expected to stay, because its name is not an id that a creation
    // could have made.
    ASSERT_TRUE(QDir(kindFolder).mkpath(QStringLiteral("not-an-id")));
    const QString next = c.create(database(), *package, m_clock, QStringLiteral("Next"), projectId());
    QStringList expected{committed, left, withFile, next, QStringLiteral("not-an-id")};
    expected.sort();
    // Before the sweep all five folders are there: the second creation must not have tidied up the
    // leftovers beside it.
    EXPECT_EQ(QDir(kindFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name), expected);
    sweep(QLatin1String(c.folder));
    // Of the five only the empty tree under an id without a row may go.
    expected.removeOne(left);
    EXPECT_EQ(QDir(kindFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name), expected);
    EXPECT_EQ(tree(kindFolder + QLatin1Char('/') + committed), tree(kindFolder + QLatin1Char('/') + next));
  }
}

}  // namespace
}  // namespace zelk::testing
