/*
 * Reads, creates and updates asset rows and clears the tag, collection and relation rows attached
 * to them. Listings and the per-project count share one COUNT helper; a listing uses it to size
 * its vector and then fills that row by row. Creation checks its input against the fixed type list
 * before anything is written, while the other writes pass their arguments straight to the
 * database.
 */
#include "database/project/daos/asset_dao.h"

#include "core/errors.h"
#include "database/project/project_database.h"
#include "database/project/tables/asset_collections.h"
#include "database/project/tables/asset_relations.h"
#include "database/project/tables/tags.h"
#include "database/sql/table_spec.h"

#include <QSet>

namespace zelk {

using db::AssetsTable;

namespace {

std::int64_t countAssets(sql::Database& database, const sql::Expr& where) {
  QString sql = QStringLiteral("SELECT COUNT(%1) FROM %2")
                    .arg(AssetsTable::id.expr().sql(),
                         sql::quoteIdentifier(QLatin1String(AssetsTable::tableSpec().sqlName)));
  // An empty condition has to drop the keyword too, since a bare WHERE is not valid SQL;
  // getAllAssets comes this way.
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.sql();
  const std::vector<sql::ResultRow> rows = database.query(sql, where.params());
  // No row, or a null in it, counts as zero.
  if (rows.empty() || rows.front().at(0).isNull()) return 0;
  return sql::toInteger(rows.front().at(0));
}

// A listing may hold a hundred thousand assets: counted first (an index
// walk), the rows are built in place instead of being moved again on every
// growth of the vector.
std::vector<db::Asset> listAssets(sql::Database& database, const sql::Query& query) {
  std::vector<db::Asset> assets;
  // The count only reserves room. Should it differ from the rows that follow, the vector still
  // ends up with exactly those rows. It must use the same condition as the query, or the
  // reservation is of no use.
  assets.reserve(static_cast<std::size_t>(countAssets(database, query.where)));
  database.selectEach<AssetsTable>(query, [&assets](db::Asset&& asset) {
    assets.push_back(std::move(asset));
    return true;
  });
  return assets;
}

}  // namespace

const QStringList& AssetDao::standaloneAssetTypes() {
  static const QStringList types = {
      QStringLiteral("wardrobe"),     QStringLiteral("weapon"), QStringLiteral("armor"),    QStringLiteral("accessory"),
      QStringLiteral("hair_variant"), QStringLiteral("prop"),   QStringLiteral("creature"), QStringLiteral("vehicle"),
  };
  return types;
}

// The empty query has neither a condition nor an order.
std::vector<db::Asset> AssetDao::getAllAssets() { return listAssets(m_database, {}); }

std::optional<db::Asset> AssetDao::getById(const QString& assetId) {
  return m_database.assets().selectOne({.where = AssetsTable::id.equals(assetId)});
}

std::vector<db::Asset> AssetDao::listByProjectAndType(const QString& projectId, const QString& type) {
  return listAssets(m_database, {.where = AssetsTable::projectId.equals(projectId) && AssetsTable::type.equals(type),
                                 .orderBy = {sql::lower(AssetsTable::name).asc()}});
}

std::int64_t AssetDao::countByProject(const QString& projectId) {
  // Counted in SQL: a project may hold many assets and only the number is
  // wanted.
  return countAssets(m_database, AssetsTable::projectId.equals(projectId));
}

void AssetDao::createStandaloneAsset(const QString& assetId, const QString& projectId, const QString& type,
                                     const QString& name, const DateTime& createdAt, const QString& description) {
  // Trimming comes before the check, so a name of spaces alone is refused, and the trimmed text is
  // what gets stored.
  const QString trimmedName = name.trimmed();
  if (trimmedName.isEmpty()) throw ArgumentError(QStringLiteral("Name must not be empty"));
  // The comparison is exact and case-sensitive: "weapon" passes, "Weapon" throws.
  if (!standaloneAssetTypes().contains(type)) {
    throw ArgumentError(QStringLiteral("Type is not a stand-alone asset type: ") + type);
  }
  // createdAt is given twice, so a new row's two time stamps start out equal.
  db::AssetsCompanion row = db::AssetsCompanion::insert(assetId, projectId, trimmedName, type, createdAt, createdAt);
  row.description = description.trimmed();
  m_database.insert(row);
}

int AssetDao::setThumbnail(const QString& assetId, const std::optional<QString>& thumbnailPath) {
  // An id that matches no row changes nothing and gives 0; setFavorite behaves the same way.
  return m_database.update(db::AssetsCompanion{.thumbnailPath = thumbnailPath}, AssetsTable::id.equals(assetId));
}

int AssetDao::setFavorite(const QString& assetId, bool favorite) {
  return m_database.update(db::AssetsCompanion{.favorite = favorite}, AssetsTable::id.equals(assetId));
}

QStringList AssetDao::getTags(const QString& assetId) {
  const std::vector<db::AssetTagLink> links =
      m_database.assetTagLinks().select({.where = db::AssetTagLinksTable::assetId.equals(assetId)});
  QStringList names;
  if (!links.empty()) {
    // Several links may name the same tag. The set drops the repeats, while the vector keeps the
    // ids in the order first seen, so links to tags 7, 3 and 7 ask for 7 and 3.
    QSet<QString> seen;
    std::vector<sql::SqlValue> tagIds;
    for (const db::AssetTagLink& link : links) {
      if (!seen.contains(link.tagId())) {
        seen.insert(link.tagId());
        tagIds.emplace_back(link.tagId());
      }
    }
    // Names come in the order this query returns them, which need not be the order of the links. A
    // link whose tag row no longer exists adds no name.
    for (const db::Tag& tag : m_database.tags().select({.where = db::TagsTable::id.isIn(tagIds)})) {
      names << tag.name();
    }
    // Returns even if no name was found: one link is enough to keep the legacy texts out of the
    // result.
    return names;
  }
  for (const db::AssetTag& tag :
       m_database.assetTags().select({.where = db::AssetTagsTable::assetId.equals(assetId)})) {
    names << tag.tag();
  }
  return names;
}

void AssetDao::removeAssetData(const QString& assetId) {
  m_database.assetTags().deleteWhere(db::AssetTagsTable::assetId.equals(assetId));
  m_database.assetTagLinks().deleteWhere(db::AssetTagLinksTable::assetId.equals(assetId));
  m_database.assetCollectionItems().deleteWhere(db::AssetCollectionItemsTable::assetId.equals(assetId));
  // The asset may stand at either end of a relation, so both columns are tested; checking only the
  // source would leave relations pointing at it from other assets.
  m_database.assetRelations().deleteWhere(db::AssetRelationsTable::sourceAssetId.equals(assetId) ||
                                          db::AssetRelationsTable::targetAssetId.equals(assetId));
}

}  // namespace zelk
