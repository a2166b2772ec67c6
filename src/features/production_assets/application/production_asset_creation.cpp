#include "features/production_assets/application/production_asset_creation.h"

#include "core/async/worker.h"
#include "core/crypto/crypto.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "database/project/tables/assets.h"
#include "project_store/project_package/project_package.h"

#include "core/errors.h"
#include "database/sql/result_row.h"
#include "database/sql/sliced_lookup.h"
#include "project_store/persistence/later_folder_flush.h"

#include <QDir>
#include <QUuid>

#include <set>
#include <utility>
#include <vector>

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

namespace {

struct ListedTrees {
  // Kind folder and asset id of each tree holding only folders.
  std::vector<std::pair<QString, QString>> trees;
  // The kind folders that held nothing but such trees.
  QStringList emptied;
};

ListedTrees listFolderTrees(const QString& root, const QStringList& kindRoots, const async::StopFlag& stop) {
  ListedTrees listed;
  for (const QString& kindRoot : kindRoots) {
    if (stop.raised() || !fs::isFolderInside(root, kindRoot)) continue;
    bool onlyTrees = true;
    for (const DirectEntry& item : listDirectEntries(kindRoot)) {
      if (item.kind == DirectEntry::Kind::folder && !QUuid::fromString(item.name).isNull() && !holdsAnyFile(item.path)) {
        listed.trees.emplace_back(kindRoot, item.name);
      } else {
        onlyTrees = false;
      }
    }
    if (onlyTrees) listed.emptied << kindRoot;
  }
  return listed;
}

}  // namespace

QCoro::Task<void> removeUncommittedAssetFolders(ProjectDatabase& database, ProjectPackage package,
                                                QStringList kindFolders, async::StopFlag stop) {
  const QString root = package.root();
  QStringList kindRoots;
  for (const QString& kind : kindFolders) kindRoots << QDir(package.assetsDirectory()).filePath(kind);
  auto list = [root, kindRoots, stop] { return listFolderTrees(root, kindRoots, stop); };
  ListedTrees listed = co_await async::runOnWorker(std::move(list));
  if (stop.raised()) co_return;
  std::vector<QString> ids;
  for (const auto& tree : listed.trees) ids.push_back(tree.second);
  const std::set<QString> committed =
      co_await sql::namesFoundAmong(database, QStringLiteral(R"(SELECT "id" FROM "assets" WHERE "id" IN (%1))"),
                                    std::move(ids), stop);
  if (stop.raised()) co_return;
  std::erase_if(listed.trees, [&committed](const auto& tree) { return committed.contains(tree.second); });
  if (!listed.trees.empty()) {
    auto remove = [root, trees = listed.trees, stop] {
      for (const auto& [kindRoot, id] : trees) {
        if (stop.raised()) return;
        fs::removeEmptyFoldersInside(root, kindRoot + QLatin1Char('/') + id);
      }
    };
    co_await async::runOnWorker(std::move(remove));
    if (stop.raised()) co_return;
  }
  // Here on the UI thread, where a creation makes its folders in one turn,
  // so a kind folder never goes from under one.
  for (const QString& kindRoot : listed.emptied) fs::removeFolderInsideIfEmpty(root, kindRoot);
}

QString createProductionAsset(ProjectDatabase& database, const ProjectPackage& package, const Clock& clock,
                              const ProductionAssetKind& kind, const QString& name, const QString& projectId,
                              const std::function<void(const QString& id)>& writeKindRows) {
  const QString id = uuidV4();
  const DateTime now = clock.now();
  const QString folder = assetFolderFor(package, kind.folder, id);
  try {
    QStringList folders;
    for (const QString& sub : kind.subFolders) folders << QDir(folder).filePath(sub);
    createFoldersFlushedLater(package.root(), folders);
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
