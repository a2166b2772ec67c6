// Creating a character: its five rows with one time stamp, its folder tree in
// the open package wherever that is kept, and a failure leaving nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/errors.h"
#include "database/project/project_database.h"
#include "features/character/application/create_character_service.h"
#include "project_store/project_package/project_package.h"
#include "support/fake_clock.h"

namespace zelk::testing {
namespace {

// GoogleTest makes a new fixture for each test, so every test starts with its own folder, package
// and database.
class CreateCharacterServiceTest : public ::testing::Test {
 protected:
  // Makes only the assets folder. The characters folder below it is left to the service, which
  // lets the failure test put a file in its place.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Kept in a custom location, not named after the project id.
    ASSERT_TRUE(QDir().mkpath(package.root() + QStringLiteral("/assets")));
  }
  QString text(const QString& sql) {
    // The statement runs as a scalar subquery, so it has to select one column. The cast lets
    // counts and flags be compared as text, and a missing row or a NULL both come back as <null>.
    const auto rows = database.query(QStringLiteral("SELECT CAST((%1) AS TEXT)").arg(sql), {});
    return rows.empty() || rows.front().at(0).isNull() ? QStringLiteral("<null>") : rows.front().at(0).text();
  }
  QString create(const QString& name) { return CreateCharacterService(clock).create(database, package, name, QStringLiteral("p1")); }

  // Has to stay the first member: the package and the database take their paths from it, and it is
  // destroyed after them.
  QTemporaryDir dir;
  FakeClock clock;
  ProjectPackage package{QStringLiteral("p1"), dir.path() + QStringLiteral("/Elsewhere/Saga")};
  ProjectDatabase database{dir.path() + QStringLiteral("/project.db")};
};

TEST_F(CreateCharacterServiceTest, WritesFiveRowsWithOneInstantAndEightFolders) {
  const QString id = create(QStringLiteral("  Ada "));

  EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM assets WHERE type = 'character' AND name = '  Ada '")), "1");
  EXPECT_EQ(text(QStringLiteral("SELECT display_name || '|' || project_id FROM characters WHERE asset_id = '%1'")
                     .arg(id)),
            QStringLiteral("  Ada |p1"));
  // Face, hair, body and color start locked, the other three open, and the notes are empty. A NULL
  // in any of these columns would turn the whole result into <null>.
  EXPECT_EQ(text(QStringLiteral("SELECT face_lock || hair_lock || body_lock || color_lock || outfit_lock || "
                                "weapon_lock || accessory_lock || '|' || notes FROM character_identity_profiles")),
            QStringLiteral("1111000|"));
  EXPECT_EQ(text(QStringLiteral("SELECT name || '|' || is_default || '|' || tags_json FROM character_modes "
                                "WHERE character_id = '%1'")
                     .arg(id)),
            QStringLiteral("Base Mode|1|[]"));
  // The join also proves that the override row points at an existing mode.
  EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM character_mode_identity_overrides o JOIN character_modes m "
                                "ON m.id = o.mode_id WHERE o.face_lock IS NULL AND o.hair_lock IS NULL AND "
                                "o.body_lock IS NULL AND o.color_lock IS NULL AND o.outfit_lock IS NULL AND "
                                "o.weapon_lock IS NULL")),
            QStringLiteral("1"));
  // Puts the four time columns into one list; a single distinct value means that all rows carry
  // the same instant.
  EXPECT_EQ(text(QStringLiteral("SELECT COUNT(DISTINCT t) FROM (SELECT created_at AS t FROM assets UNION ALL "
                                "SELECT updated_at FROM assets UNION ALL SELECT created_at FROM character_modes "
                                "UNION ALL SELECT updated_at FROM character_modes)")),
            QStringLiteral("1"));
  const QString folder = package.root() + QStringLiteral("/assets/characters/") + id;
  for (const char* sub : {"references/face", "references/body", "references/hair", "references/poses",
                          "references/expressions", "generated", "thumbnails", "exports"}) {
    EXPECT_TRUE(QFileInfo(folder + QLatin1Char('/') + QLatin1String(sub)).isDir()) << sub;
  }
  // Names need not be unique: the same name again gives another character.
  EXPECT_NE(create(QStringLiteral("  Ada ")), id);
}

TEST_F(CreateCharacterServiceTest, AFolderThatCannotBeMadeLeavesNoRowsAndNoFolder) {
  // A plain file where the folder should go makes creating the tree fail without relying on access
  // rights.
  QFile blocker(package.root() + QStringLiteral("/assets/characters"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();

  EXPECT_THROW(create(QStringLiteral("Ada")), FileSystemException);
  for (const char* table : {"assets", "characters", "character_identity_profiles", "character_modes",
                            "character_mode_identity_overrides"}) {
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), QStringLiteral("0"))
        << table;
  }
  // Cleaning up after the failure must not remove something the service did not make.
  EXPECT_TRUE(QFileInfo(blocker.fileName()).isFile());
}

}  // namespace
}  // namespace zelk::testing
