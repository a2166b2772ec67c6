// The data-access objects as members of the project database: built once,
// touching nothing on disk, and issuing their statements on the database's
// own connection, so they join its transactions and notify its watchers.
#include "database/project/daos/asset_dao.h"
#include "database/project/daos/character_dao.h"
#include "database/project/daos/character_mode_dao.h"
#include "database/project/daos/environment_dao.h"
#include "database/project/daos/relation_dao.h"
#include "database/project/daos/story_dao.h"
#include "database/project/daos/timeline_dao.h"
#include "database/project/daos/wardrobe_dao.h"
#include "database/project/daos/weapon_dao.h"

#include "core/errors.h"
#include "dao_fixture.h"

#include <QFileInfo>

namespace zelk {
namespace {

using db::AssetRelationsCompanion;
using testing::DaoTest;
using testing::idsOf;

// Calls each accessor twice and compares the addresses, so one that built a new object per call
// would fail. The database path lies under `package/database`, which the temporary folder does not
// hold yet; the two checks at the end show that neither the constructor nor the eighteen accessor
// calls opened the file or prepared a place for it.
TEST(ProjectDatabaseDaoMembersTest, EachIsBuiltOnceOverItsDatabaseWithoutTouchingTheDisk) {
  QTemporaryDir folder;
  const QString file = folder.path() + QStringLiteral("/package/database/project.db");
  ProjectDatabase database(file);

  EXPECT_EQ(&database.assetDao(), &database.assetDao());
  EXPECT_EQ(&database.characterDao(), &database.characterDao());
  EXPECT_EQ(&database.characterModeDao(), &database.characterModeDao());
  EXPECT_EQ(&database.relationDao(), &database.relationDao());
  EXPECT_EQ(&database.wardrobeDao(), &database.wardrobeDao());
  EXPECT_EQ(&database.weaponDao(), &database.weaponDao());
  EXPECT_EQ(&database.environmentDao(), &database.environmentDao());
  EXPECT_EQ(&database.storyDao(), &database.storyDao());
  EXPECT_EQ(&database.timelineDao(), &database.timelineDao());
  // absolutePath() gives the folder of the file, so this also catches a folder made without a
  // database in it.
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(file).absolutePath()));
  EXPECT_FALSE(database.isOpen());
}

// Watches three tables through the database while the tests write through its data-access objects.
// What subscribers hear ends up in m_notified, and the shell reads the same file from outside, so
// a test can compare the inner view, the announcements and the committed state.
class ProjectDatabaseDaoTest : public DaoTest {
 protected:
  void SetUp() override {
    DaoTest::SetUp();
    m_subscription = database().watchTables(
        {QStringLiteral("asset_relations"), QStringLiteral("assets"), QStringLiteral("wardrobes")},
        [this](const std::vector<QString>& tables) {
          // Names are appended rather than replaced, so a second announcement of the same table
          // shows up as a second entry.
          m_notified.insert(m_notified.end(), tables.begin(), tables.end());
        });
  }
  // Rows differ only in their id; all link A to B in project p1. The id A is also the one the
  // rollback test hands to removeAssetData().
  AssetRelationsCompanion relation(const QString& id) {
    AssetRelationsCompanion row =
        AssetRelationsCompanion::insert(id, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("uses"));
    row.projectId = QStringLiteral("p1");
    return row;
  }

  sql::TableSubscription m_subscription;
  std::vector<QString> m_notified;
};

TEST_F(ProjectDatabaseDaoTest, StatementsJoinTheDatabaseTransactionAndNotifyAtItsCommit) {
  // A second object over the same database. Finding r1 through it proves that the pending row
  // belongs to the connection and not to the object that wrote it.
  RelationDao ownDao(database());
  // The checks inside the lambda run before the commit and those after the call run behind it, so
  // moving one across that border changes what it proves.
  database().transaction([&] {
    database().relationDao().createRelation(relation(QStringLiteral("r1")));
    // The same connection: the uncommitted row is visible to the database,
    // to a second object built over it, and not yet announced.
    EXPECT_EQ(database().query(QStringLiteral("SELECT id FROM asset_relations")).size(), 1u);
    EXPECT_TRUE(ownDao.getRelation(QStringLiteral("r1")).has_value());
    EXPECT_TRUE(m_notified.empty());
    // Another process sees nothing before the commit.
    EXPECT_EQ(shell(QStringLiteral("SELECT count(*) FROM asset_relations")), QStringLiteral("0\n"));
  });
  // Exactly one entry is expected: one row created in one table gives one announcement, delivered
  // by the time transaction() has returned.
  EXPECT_EQ(m_notified, std::vector<QString>({QStringLiteral("asset_relations")}));
  EXPECT_EQ(shell(QStringLiteral("SELECT id FROM asset_relations")), QStringLiteral("r1\n"));
}

// The first relation and the seeded rows are committed as a baseline. Clearing the list afterwards
// means that an entry found at the end can only come from the transaction that fails.
TEST_F(ProjectDatabaseDaoTest, AFailedCallerTransactionUndoesEveryStatementOfTheObjects) {
  database().relationDao().createRelation(relation(QStringLiteral("kept")));
  seed(
      QStringLiteral("INSERT INTO assets (id, project_id, name, type, created_at, updated_at) "
                     "VALUES ('w1', 'p1', 'Coat', 'wardrobe', 1, 2)"));
  seed(QStringLiteral("INSERT INTO wardrobes (asset_id, project_id, name) VALUES ('w1', 'p1', 'Coat')"));
  m_notified.clear();

  // Three different objects write before the throw. Expecting StateError also shows that the
  // exception leaves transaction() with its own type, so a caller can still tell what went wrong.
  EXPECT_THROW(database().transaction([&] {
    database().relationDao().createRelation(relation(QStringLiteral("dropped")));
    database().assetDao().removeAssetData(QStringLiteral("A"));
    // The poster write's own transaction nests inside the caller's.
    database().wardrobeDao().updatePosterFields(QStringLiteral("w1"), {.name = QStringLiteral("Cloak")},
                                                DateTime::fromSecondsSinceEpoch(50, true));
    // Thrown after the nested poster transaction has ended, so the outer rollback has to take back
    // work that an inner transaction had already finished.
    throw StateError(QStringLiteral("later step failed"));
  }),
               StateError);

  EXPECT_TRUE(m_notified.empty());
  EXPECT_EQ(shell(QStringLiteral("SELECT id FROM asset_relations")), QStringLiteral("kept\n"));
  // The join prints both names and the time in one row. The poster write passed Cloak and second
  // 50, so a leftover in either table would break `Coat|2|Coat`.
  EXPECT_EQ(shell(QStringLiteral("SELECT a.name, a.updated_at, w.name FROM assets a JOIN wardrobes w "
                                 "ON w.asset_id = a.id")),
            QStringLiteral("Coat|2|Coat\n"));
}

}  // namespace
}  // namespace zelk
