// Directed relations through RelationDao: which side lists a relation,
// the project filter, deletes by id, and inserts that refuse a duplicate
// id or a missing required column without touching the stored rows.
#include "database/project/daos/relation_dao.h"

#include "database/sql/sql_errors.h"
#include "dao_fixture.h"

#include <algorithm>

namespace zelk {
namespace {

using db::AssetRelationsCompanion;
using testing::DaoTest;
using testing::idsOf;

// Each test starts from the fixture's database, fills it through relate() or a companion of its
// own, and checks the outcome with the DAO's reads or with raw SQL through shell(). Every relation
// made by relate() gets the type "uses", a fixed creation time and project p1 unless another is
// named, so a test spells out only the ids that matter to it. The number that createRelation()
// returns is passed on, which lets the insert test compare it with the table's rowids.
class RelationDaoTest : public DaoTest {
 protected:
  RelationDao& dao() { return database().relationDao(); }
  std::int64_t relate(const QString& id, const QString& source, const QString& target,
                      const QString& project = QStringLiteral("p1")) {
    AssetRelationsCompanion relation = AssetRelationsCompanion::insert(id, source, target, QStringLiteral("uses"));
    relation.projectId = project;
    relation.createdAt = DateTime::fromSecondsSinceEpoch(1700000000, true);
    return dao().createRelation(relation);
  }
};

// The list queries are compared as sets: sorting here keeps a change of row order in the DAO from
// failing a test.
QStringList sortedIds(QStringList list) {
  list.sort();
  return list;
}

TEST_F(RelationDaoTest, EachSideListsOnlyItsOwnDirection) {
  relate(QStringLiteral("a-b"), QStringLiteral("A"), QStringLiteral("B"));
  relate(QStringLiteral("b-c"), QStringLiteral("B"), QStringLiteral("C"));
  relate(QStringLiteral("c-c"), QStringLiteral("C"), QStringLiteral("C"));
  relate(QStringLiteral("x-y"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("p2"));

  // With these four rows, B is the source of b-c and the target of a-b, so each list holds one id.
  // An asset that no relation names gives empty lists, not an error.
  const struct {
    const char* asset;
    QStringList outgoing;
    QStringList incoming;
  } cases[] = {
      {"A", {"a-b"}, {}},
      {"B", {"b-c"}, {"a-b"}},
      // A relation to itself is listed both ways.
      {"C", {"c-c"}, {"b-c", "c-c"}},
      {"missing", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asset);
    EXPECT_EQ(sortedIds(idsOf(dao().getOutgoingRelations(QLatin1String(c.asset)))), c.outgoing);
    EXPECT_EQ(sortedIds(idsOf(dao().getIncomingRelations(QLatin1String(c.asset)))), c.incoming);
  }
  EXPECT_EQ(sortedIds(idsOf(dao().getProjectRelations(QStringLiteral("p1")))), QStringList({"a-b", "b-c", "c-c"}));
  EXPECT_EQ(idsOf(dao().getProjectRelations(QStringLiteral("p2"))), QStringList({"x-y"}));
  EXPECT_TRUE(dao().getProjectRelations(QStringLiteral("p3")).empty());
}

TEST_F(RelationDaoTest, DeletesByIdAndReportsTheRowsRemoved) {
  relate(QStringLiteral("a-b"), QStringLiteral("A"), QStringLiteral("B"));
  relate(QStringLiteral("b-a"), QStringLiteral("B"), QStringLiteral("A"));
  ASSERT_TRUE(dao().getRelation(QStringLiteral("a-b")).has_value());

  EXPECT_EQ(dao().deleteRelation(QStringLiteral("a-b")), 1);
  // The same id a second time counts 0, as an unknown id does: nothing to remove is a count, not
  // an exception.
  EXPECT_EQ(dao().deleteRelation(QStringLiteral("a-b")), 0);
  EXPECT_EQ(dao().deleteRelation(QStringLiteral("missing")), 0);
  EXPECT_EQ(dao().getRelation(QStringLiteral("a-b")), std::nullopt);
  // The reverse relation between the same two assets stays, so the delete goes by id and not by
  // the pair.
  EXPECT_EQ(idsOf(dao().getProjectRelations(QStringLiteral("p1"))), QStringList({"b-a"}));
}

TEST_F(RelationDaoTest, InsertsTheBundleWithTableDefaultsAndRefusesBadOnesUnchanged) {
  const std::int64_t first = relate(QStringLiteral("a-b"), QStringLiteral("A"), QStringLiteral("B"));
  // Absent columns take the table's defaults: no project, the epoch, manual.
  const std::int64_t second = dao().createRelation(AssetRelationsCompanion::insert(
      QStringLiteral("old"), QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("wears")));
  EXPECT_EQ(second, first + 1);
  // The brackets tell an empty project id from NULL: '' prints as [], while NULL would turn the
  // whole concatenation into NULL and print nothing.
  EXPECT_EQ(shell(QStringLiteral("SELECT rowid, id, '[' || project_id || ']', source_asset_id, target_asset_id, "
                                 "relation_type, relation_origin, created_at FROM asset_relations ORDER BY rowid")),
            QStringLiteral("1|a-b|[p1]|A|B|uses|manual|1700000000\n"
                           "2|old|[]|A|C|wears|manual|0\n"));

  // Other endpoints than the stored a-b has, so an insert that replaced the row would show up as
  // X|Y in the last query.
  EXPECT_THROW(relate(QStringLiteral("a-b"), QStringLiteral("X"), QStringLiteral("Y")), sql::SqliteException);
  // Naming the fields directly gets past insert(), which asks for all four required values, and
  // leaves the target absent.
  EXPECT_THROW(dao().createRelation(AssetRelationsCompanion{.id = QStringLiteral("no-target"),
                                                            .sourceAssetId = QStringLiteral("A"),
                                                            .relationType = QStringLiteral("uses")}),
               sql::InvalidDataException);
  EXPECT_EQ(shell(QStringLiteral("SELECT id, source_asset_id, target_asset_id FROM asset_relations ORDER BY rowid")),
            QStringLiteral("a-b|A|B\nold|A|C\n"));
}

}  // namespace
}  // namespace zelk
