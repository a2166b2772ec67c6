#include "features/production_assets/application/production_asset_creation.h"

#include "core/crypto/crypto.h"
#include "core/platform/file_system.h"
#include "core/project_package/project_package.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "database/project/tables/assets.h"

#include <QDir>

namespace zelk {

QString assetFolderFor(const ProjectPackage& package, const QString& kindFolder, const QString& assetId) {
  return QDir::toNativeSeparators(QDir(package.assetsDirectory()).filePath(kindFolder + QLatin1Char('/') + assetId));
}

QString createProductionAsset(ProjectDatabase& database, const ProjectPackage& package, const Clock& clock,
                              const ProductionAssetKind& kind, const QString& name, const QString& projectId,
                              const std::function<void(const QString& id)>& writeKindRows) {
  const QString id = uuidV4();
  const DateTime now = clock.now();
  const QString folder = assetFolderFor(package, kind.folder, id);
  try {
    for (const QString& sub : kind.subFolders) {
      fs::createDirectories(QDir::toNativeSeparators(QDir(folder).filePath(sub)));
    }
    database.transaction([&] {
      database.insert(db::AssetsCompanion::insert(id, projectId, name, kind.type, now, now));
      writeKindRows(id);
    });
  } catch (...) {
    try {
      fs::removeRecursive(folder);
    } catch (...) {
      // The first failure is the one to report.
    }
    throw;
  }
  return id;
}

}  // namespace zelk
