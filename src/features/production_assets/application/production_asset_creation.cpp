#include "features/production_assets/application/production_asset_creation.h"

#include "core/crypto/crypto.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "database/project/tables/assets.h"
#include "project_store/project_package/project_package.h"

#include "core/errors.h"
#include "database/sql/result_row.h"

#include <QDir>
#include <QUuid>

namespace zelk {

QString assetFolderFor(const ProjectPackage& package, const QString& kindFolder, const QString& assetId) {
  return QDir::toNativeSeparators(QDir(package.assetsDirectory()).filePath(kindFolder + QLatin1Char('/') + assetId));
}

namespace {

// Anything but a folder counts, links included (they are not followed).
bool holdsAnyFile(const QString& folder) {
  for (const DirectEntry& item : listDirectEntries(folder)) {
    if (item.kind != DirectEntry::Kind::folder || holdsAnyFile(item.path)) return true;
  }
  return false;
}

}  // namespace

void removeUncommittedAssetFolders(ProjectDatabase& database, const ProjectPackage& package, const QString& kindFolder) {
  const QString kindRoot = QDir(package.assetsDirectory()).filePath(kindFolder);
  if (!fs::isFolderInside(package.root(), kindRoot)) return;
  for (const DirectEntry& item : listDirectEntries(kindRoot)) {
    if (item.kind != DirectEntry::Kind::folder || QUuid::fromString(item.name).isNull()) continue;
    const bool hasRow = !database.query(QStringLiteral(R"(SELECT 1 FROM "assets" WHERE "id" = ?)"), {item.name}).empty();
    if (hasRow || holdsAnyFile(item.path)) continue;
    try {
      fs::removeTreeInside(package.root(), item.path);
    } catch (const FileSystemException&) {
      // Tried again by the next creation or open.
    }
  }
}

QString createProductionAsset(ProjectDatabase& database, const ProjectPackage& package, const Clock& clock,
                              const ProductionAssetKind& kind, const QString& name, const QString& projectId,
                              const std::function<void(const QString& id)>& writeKindRows) {
  const QString id = uuidV4();
  const DateTime now = clock.now();
  const QString folder = assetFolderFor(package, kind.folder, id);
  removeUncommittedAssetFolders(database, package, kind.folder);
  try {
    for (const QString& sub : kind.subFolders) fs::createFoldersInside(package.root(), QDir(folder).filePath(sub));
    database.transaction([&] {
      database.insert(db::AssetsCompanion::insert(id, projectId, name, kind.type, now, now));
      writeKindRows(id);
    });
  } catch (...) {
    try {
      fs::removeTreeInside(package.root(), folder);
    } catch (...) {
      // The first failure is the one to report.
    }
    throw;
  }
  return id;
}

}  // namespace zelk
