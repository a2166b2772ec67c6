// The asset register through AssetDao: list order and filters, the count,
// creation of stand-alone assets with its checks, the two one-column
// updates, the tag read with its legacy fallback, and what removeAssetData
// deletes and keeps.
#include "database/project/daos/asset_dao.h"

#include "core/errors.h"
#include "database/sql/sql_errors.h"
#include "dao_fixture.h"

#include <algorithm>

namespace zelk {
namespace {

using testing::DaoTest;
using testing::idsOf;

// Puts rows in with plain SQL and reads them back through the DAO, or changes them through the DAO
// and reads them with the shell, so that one side checks the other. DaoTest supplies the database,
// seed and shell.
class AssetDaoTest : public DaoTest {
 protected:
  // Goes round the checks of createStandaloneAsset, so a test may use types such as "weapon" or
  // "prop". The values are pasted between SQL quotes and must hold no apostrophe. The fixed times
  // 100 and 200 let a test see whether an update touched them.
  void addAsset(const QString& id, const QString& project, const QString& type, const QString& name) {
    seed(QStringLiteral("INSERT INTO assets (id, project_id, name, type, created_at, updated_at) "
                        "VALUES ('%1', '%2', '%3', '%4', 100, 200)")
             .arg(id, project, name, type));
  }
  AssetDao& dao() { return database().assetDao(); }
};

// Works on its own copy. It serves the reads whose order these tests leave open, getAllAssets and
// getTags.
QStringList sorted(QStringList list) {
  list.sort();
  return list;
}

TEST_F(AssetDaoTest, ListsOneProjectAndTypeByAsciiLowerCasedName) {
  addAsset(QStringLiteral("c"), QStringLiteral("p1"), QStringLiteral("weapon"), QStringLiteral("cherry"));
  addAsset(QStringLiteral("z"), QStringLiteral("p1"), QStringLiteral("weapon"), QStringLiteral("Zebra"));
  addAsset(QStringLiteral("b"), QStringLiteral("p1"), QStringLiteral("weapon"), QStringLiteral("Banana"));
  addAsset(QStringLiteral("a"), QStringLiteral("p1"), QStringLiteral("weapon"), QStringLiteral("apple"));
  addAsset(QStringLiteral("other-type"), QStringLiteral("p1"), QStringLiteral("prop"), QStringLiteral("avocado"));
  addAsset(QStringLiteral("other-project"), QStringLiteral("p2"), QStringLiteral("weapon"), QStringLiteral("almond"));

  // Compared in lower case the names run apple, Banana, cherry, Zebra. A plain byte order would
  // put the capitals first and give b, z, a, c, and the order of insertion was c, z, b, a.
  // "avocado" and "almond" would land near the front if the type or project filter were lost.
  EXPECT_EQ(idsOf(dao().listByProjectAndType(QStringLiteral("p1"), QStringLiteral("weapon"))),
            QStringList({"a", "b", "c", "z"}));
  EXPECT_TRUE(dao().listByProjectAndType(QStringLiteral("p1"), QStringLiteral("vehicle")).empty());
  EXPECT_EQ(sorted(idsOf(dao().getAllAssets())), QStringList({"a", "b", "c", "other-project", "other-type", "z"}));
  EXPECT_EQ(dao().getById(QStringLiteral("b"))->name(), QStringLiteral("Banana"));
  EXPECT_EQ(dao().getById(QStringLiteral("missing")), std::nullopt);

  // The count takes in every type: p1 has four weapons and one prop. A project without assets
  // counts 0 and is no error.
  const struct {
    const char* project;
    std::int64_t count;
  } counts[] = {{"p1", 5}, {"p2", 1}, {"empty", 0}};
  for (const auto& c : counts) {
    SCOPED_TRACE(c.project);
    EXPECT_EQ(dao().countByProject(QLatin1String(c.project)), c.count);
  }
}

TEST_F(AssetDaoTest, CreatesAStandaloneAssetTrimmedWithTheTableDefaults) {
  const DateTime created = DateTime::utcFromFields(2024, 5, 6, 7, 8, 9);
  dao().createStandaloneAsset(QStringLiteral("w1"), QStringLiteral("p1"), QStringLiteral("wardrobe"),
                              QStringLiteral("  Field Coat \t"), created, QStringLiteral("\n worn in winter  "));

  // The brackets make any blank left round the description visible. The values the call did not
  // pass come from the table: version 1.0.0, favorite 0, and NULL for the thumbnail and the last
  // opening, each shown as 1 by IS NULL. Both times are the passed one: 2024-05-06 07:08:09 UTC is
  // 1714979289 seconds.
  EXPECT_EQ(shell(QStringLiteral("SELECT id, project_id, name, '[' || description || ']', type, version, "
                                 "thumbnail_path IS NULL, favorite, created_at, updated_at, last_opened_at IS NULL "
                                 "FROM assets")),
            QStringLiteral("w1|p1|Field Coat|[worn in winter]|wardrobe|1.0.0|1|0|1714979289|1714979289|1\n"));

  // Every stand-alone type is accepted; the description defaults to empty.
  for (const QString& type : AssetDao::standaloneAssetTypes()) {
    // The prefix keeps these ids apart from each other and from w1, so a second wardrobe is no
    // conflict.
    dao().createStandaloneAsset(QStringLiteral("id-") + type, QStringLiteral("p1"), type, QStringLiteral("x"), created);
  }
  // The asset w1 and one for each accepted type: a type added to or taken from the set of eight
  // changes this number.
  EXPECT_EQ(dao().countByProject(QStringLiteral("p1")), 9);
  // QString() equals any empty string, so this does not tell an empty description from a null one.
  EXPECT_EQ(dao().getById(QStringLiteral("id-hair_variant"))->description(), QString());

  // An existing id fails with the database's constraint error and keeps the row.
  EXPECT_THROW(dao().createStandaloneAsset(QStringLiteral("w1"), QStringLiteral("p1"), QStringLiteral("prop"),
                                           QStringLiteral("Other"), created),
               sql::SqliteException);
  EXPECT_EQ(dao().getById(QStringLiteral("w1"))->name(), QStringLiteral("Field Coat"));
}

TEST_F(AssetDaoTest, RefusesABlankNameFirstThenATypeOutsideTheStandaloneSet) {
  // The second case breaks both rules at once, a blank name and a refused type, and expects the
  // message about the name: that fixes the order of the checks. "Wardrobe" shows that the type is
  // matched with its case, and an empty type is refused like any unknown one.
  const struct {
    const char* name;
    const char* type;
    const char* message;
  } cases[] = {
      {"", "wardrobe", "Name must not be empty"},
      {" \t\n ", "character", "Name must not be empty"},
      {"Hero", "character", "Type is not a stand-alone asset type: character"},
      {"Hero", "Wardrobe", "Type is not a stand-alone asset type: Wardrobe"},
      {"Hero", "", "Type is not a stand-alone asset type: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The message matters as well as the type of the error, so it is caught by hand. ADD_FAILURE
    // covers a call that returns normally, which would otherwise pass unnoticed.
    try {
      dao().createStandaloneAsset(QStringLiteral("a1"), QStringLiteral("p1"), QLatin1String(c.type),
                                  QLatin1String(c.name), DateTime::fromSecondsSinceEpoch(1, true));
      ADD_FAILURE() << "no error";
    } catch (const ArgumentError& error) {
      EXPECT_EQ(error.message(), QLatin1String(c.message));
    }
  }
  // Each refusal must come before anything is written. All the cases share the id a1, so a single
  // row here would betray one that was not.
  EXPECT_EQ(shell(QStringLiteral("SELECT count(*) FROM assets")), QStringLiteral("0\n"));
}

TEST_F(AssetDaoTest, ThumbnailAndFavouriteChangeOnlyTheirColumn) {
  addAsset(QStringLiteral("a"), QStringLiteral("p1"), QStringLiteral("prop"), QStringLiteral("Lamp"));

  // Both setters return the number of rows matched by the id, which is how a caller learns whether
  // the asset exists.
  EXPECT_EQ(dao().setThumbnail(QStringLiteral("a"), QStringLiteral("thumbs/a.png")), 1);
  EXPECT_EQ(dao().getById(QStringLiteral("a"))->thumbnailPath(), QStringLiteral("thumbs/a.png"));
  EXPECT_EQ(dao().setThumbnail(QStringLiteral("a"), std::nullopt), 1);
  // Clearing the thumbnail must store NULL and not an empty text; the shell asks the column
  // itself.
  EXPECT_EQ(shell(QStringLiteral("SELECT thumbnail_path IS NULL FROM assets")), QStringLiteral("1\n"));

  // A second identical write still counts the matched row.
  EXPECT_EQ(dao().setFavorite(QStringLiteral("a"), true), 1);
  EXPECT_EQ(dao().setFavorite(QStringLiteral("a"), true), 1);
  // An unknown id is no error: nothing matches, and the result is 0.
  EXPECT_EQ(dao().setFavorite(QStringLiteral("missing"), true), 0);
  EXPECT_EQ(dao().setThumbnail(QStringLiteral("missing"), QStringLiteral("x.png")), 0);

  // updated_at is still 200 after all the writes above, so neither setter stamps the row as
  // changed.
  EXPECT_EQ(shell(QStringLiteral("SELECT name, favorite, created_at, updated_at FROM assets")),
            QStringLiteral("Lamp|1|100|200\n"));
}

TEST_F(AssetDaoTest, TagsComeFromLinksAndFallBackToLegacyTextsOnlyWithoutAnyLink) {
  seed(
      QStringLiteral("INSERT INTO tags (id, project_id, name) VALUES ('t1', 'p1', 'hero'), ('t2', 'p1', 'night'), "
                     "('t3', 'p1', 'unused')"));
  // The tag id "gone" has no row in tags, which makes the link of "dangling" lead nowhere.
  seed(
      QStringLiteral("INSERT INTO asset_tag_links (asset_id, tag_id) VALUES ('linked', 't1'), ('linked', 't2'), "
                     "('dangling', 'gone')"));
  seed(
      QStringLiteral("INSERT INTO asset_tags (asset_id, tag) VALUES ('linked', 'legacy'), "
                     "('dangling', 'legacy'), ('legacy-only', 'old'), ('legacy-only', 'old'), "
                     "('legacy-only', 'older')"));

  // "linked" has a legacy text too, but its links win and "legacy" must not show. "legacy-only"
  // has no link, so its texts are read as they are, with "old" twice: the fallback does not remove
  // duplicates.
  const struct {
    const char* asset;
    QStringList tags;
  } cases[] = {
      {"linked", {"hero", "night"}},
      // Its only link points to a tag that no longer exists: the legacy
      // rows are not consulted.
      {"dangling", {}},
      {"legacy-only", {"old", "old", "older"}},
      {"untagged", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asset);
    // Only the DAO's answer is sorted; the expected lists above must be written in sorted order
    // already.
    EXPECT_EQ(sorted(dao().getTags(QLatin1String(c.asset))), c.tags);
  }
}

TEST_F(AssetDaoTest, RemovingAssetDataDeletesItsRowsAndRelationsBothWaysAndKeepsTheRest) {
  for (const char* id : {"a", "b", "c"}) {
    addAsset(QLatin1String(id), QStringLiteral("p1"), QStringLiteral("prop"), QLatin1String(id));
  }
  seed(QStringLiteral("INSERT INTO tags (id, project_id, name) VALUES ('t1', 'p1', 'shared')"));
  // In this and the next two seeds b gets a row beside that of a, so a deletion that reached too
  // far would show in the checks below.
  seed(QStringLiteral("INSERT INTO asset_tag_links (asset_id, tag_id) VALUES ('a', 't1'), ('b', 't1')"));
  seed(QStringLiteral("INSERT INTO asset_tags (asset_id, tag) VALUES ('a', 'x'), ('b', 'y')"));
  seed(
      QStringLiteral("INSERT INTO asset_collection_items (collection_id, asset_id) VALUES ('col', 'a'), "
                     "('col', 'b'), ('col2', 'a')"));
  // The ids name source and target. The asset a is the source in a-b, the target in c-a and both
  // in a-a, so all three must go; b-c does not touch it and must stay.
  seed(
      QStringLiteral("INSERT INTO asset_relations (id, source_asset_id, target_asset_id, relation_type) VALUES "
                     "('a-b', 'a', 'b', 'uses'), ('c-a', 'c', 'a', 'uses'), ('a-a', 'a', 'a', 'uses'), "
                     "('b-c', 'b', 'c', 'uses')"));

  dao().removeAssetData(QStringLiteral("a"));

  // The row in assets itself stays, a included: removeAssetData clears only what refers to the
  // asset. A change that also deleted the row would fail here.
  EXPECT_EQ(shell(QStringLiteral("SELECT id FROM assets ORDER BY id")), QStringLiteral("a\nb\nc\n"));
  // The tag belonged to a and b alike; only the link of a goes, not the tag.
  EXPECT_EQ(shell(QStringLiteral("SELECT id FROM tags")), QStringLiteral("t1\n"));
  EXPECT_EQ(shell(QStringLiteral("SELECT asset_id FROM asset_tag_links")), QStringLiteral("b\n"));
  EXPECT_EQ(shell(QStringLiteral("SELECT asset_id FROM asset_tags")), QStringLiteral("b\n"));
  // The item in col2 was the only one there and goes as well, so the removal works across
  // collections and not on one of them.
  EXPECT_EQ(shell(QStringLiteral("SELECT collection_id || '/' || asset_id FROM asset_collection_items")),
            QStringLiteral("col/b\n"));
  EXPECT_EQ(shell(QStringLiteral("SELECT id FROM asset_relations")), QStringLiteral("b-c\n"));
}

}  // namespace
}  // namespace zelk
