#pragma once
// The rows every kind of asset shares: the `assets` register and the tag,
// collection and relation rows hung on an asset. No caching: each call is one
// or a few statements on the open project database, run synchronously on the
// UI thread (short local work). No transaction of its own, so the four
// deletes of removeAssetData are atomic only inside the caller's.
#include "core/time/date_time.h"
#include "database/project/tables/assets.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace zelk {

class ProjectDatabase;

class AssetDao {
 public:
  explicit AssetDao(ProjectDatabase& database) : m_database(database) {}

  // The `type` values createStandaloneAsset accepts, in their fixed order.
  // Characters, stories, environments and the other kinds are created by
  // their own services, which write their own rows.
  static const QStringList& standaloneAssetTypes();

  // Every row, in the order the database returns them.
  std::vector<db::Asset> getAllAssets();
  std::optional<db::Asset> getById(const QString& assetId);
  // Ordered by SQLite's lower(name), which folds ASCII letters only.
  std::vector<db::Asset> listByProjectAndType(const QString& projectId, const QString& type);
  std::int64_t countByProject(const QString& projectId);

  // Trims name and description; the name is checked first ("Name must not
  // be empty"), then the type. version, thumbnail, favourite and last-opened
  // keep the table's defaults. An existing id fails with the database's
  // constraint error.
  void createStandaloneAsset(const QString& assetId, const QString& projectId, const QString& type, const QString& name,
                             const DateTime& createdAt, const QString& description = {});

  // Both change only their one column (updated_at keeps its value) and
  // report the rows changed.
  int setThumbnail(const QString& assetId, const std::optional<QString>& thumbnailPath);
  int setFavorite(const QString& assetId, bool favorite);

  // The names of the tags linked to the asset; only an asset without any
  // link falls back to its legacy `asset_tags` texts.
  QStringList getTags(const QString& assetId);

  // Removes the asset's legacy tags, tag links, collection entries and every
  // relation it takes part in, in that order. The `assets` row, the shared
  // `tags` rows and the kind's own rows are the caller's.
  void removeAssetData(const QString& assetId);

 private:
  ProjectDatabase& m_database;
};

}  // namespace zelk
