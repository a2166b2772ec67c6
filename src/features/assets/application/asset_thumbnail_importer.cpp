#include "features/assets/application/asset_thumbnail_importer.h"

#include "core/async/worker.h"
#include "core/errors.h"
#include "core/images/image_files.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"
#include "database/project/daos/asset_dao.h"
#include "database/project/project_database.h"
#include "database/sql/fold_gate_pass.h"
#include "project_store/persistence/project_session.h"

#include "database/sql/result_row.h"
#include "database/sql/sliced_lookup.h"

#include <QFileInfo>

#include <algorithm>
#include <set>

namespace zelk {

namespace {

const QString kFolder = QStringLiteral("asset_thumbnails");

// The file names of copies of this process not yet named by their row; a
// sweep leaves them.
std::set<QString>& copiesInFlight() {
  static std::set<QString> copies;
  return copies;
}

}  // namespace

namespace {

// The last name of a stored path, either separator.
QString lastNameOf(const QString& stored) {
  const qsizetype slash = std::max(stored.lastIndexOf(QLatin1Char('/')), stored.lastIndexOf(QLatin1Char('\\')));
  return stored.mid(slash + 1);
}

}  // namespace

QCoro::Task<void> AssetThumbnailImporter::removeUnnamedThumbnails(ProjectPackage package, ProjectDatabase& database,
                                                                  async::StopFlag stop) {
  const QString root = package.root();
  const QString folder = package.assetsDirectory() + QLatin1Char('/') + kFolder;
  auto list = [root, folder] {
    std::set<QString> names;
    if (!fs::isFolderInside(root, folder)) return names;
    for (const DirectEntry& item : listDirectEntries(folder)) {
      if (item.kind == DirectEntry::Kind::file) names.insert(item.name);
    }
    return names;
  };
  std::set<QString> unnamed = co_await async::runOnWorker(std::move(list));
  if (stop.raised() || unnamed.empty()) co_return;
  // A copy under way now is named once its row is written, maybe in a slice
  // already read.
  for (const QString& copy : copiesInFlight()) unnamed.erase(copy);
  // Naming by last name keeps a picture some row names by another spelling
  // of this folder; a row naming another folder's file of the same name
  // keeps ours too, which costs only a file.
  co_await sql::forEachRowInSlices(
      database,
      QStringLiteral(R"(SELECT "id", "thumbnail_path" FROM "assets" WHERE "thumbnail_path" IS NOT NULL )"
                     R"(AND "id" >= ? ORDER BY "id" LIMIT 1000)"),
      [&unnamed](const sql::ResultRow& row) { unnamed.erase(lastNameOf(row.at(1).text())); }, stop);
  if (stop.raised() || unnamed.empty()) co_return;
  auto remove = [root, folder, gone = std::move(unnamed)] {
    fs::removeRegularFilesInside(root, folder, gone);
  };
  co_await async::runOnWorker(std::move(remove));
}

AssetThumbnailImporter::AssetThumbnailImporter(std::shared_ptr<ProjectSession> session, Micros now)
    : m_session(std::move(session)), m_now(std::move(now)) {}

QString AssetThumbnailImporter::thumbnailDirectory() const {
  return m_session->package().assetsDirectory() + QLatin1Char('/') + kFolder;
}

namespace {

struct ImportPlan {
  QString folder;
  QString target;
  QString previous;  // empty without one
};

// Steps that fail before anything is written.
ImportPlan plan(ProjectSession& session, const QString& assetId, const QString& sourcePath,
                const AssetThumbnailImporter::Micros& now) {
  const std::optional<db::Asset> row = session.database().assetDao().getById(assetId);
  if (!row) throw StateError(QStringLiteral("Unknown asset for thumbnail import: ") + assetId);
  if (!fs::exists(sourcePath)) throw StateError(QStringLiteral("Source image does not exist: ") + sourcePath);
  const QString suffix = QFileInfo(sourcePath).suffix();
  const QString extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toLower();
  if (!isImportableImageExtension(extension)) throw ArgumentError(QStringLiteral("Unsupported image extension: ") + extension);
  // Ids can come from imported archives; the id names the file, so it must
  // stay one plain name inside the thumbnail folder.
  if (assetId.contains(QLatin1Char('/')) || assetId.contains(QLatin1Char('\\')) || assetId.contains(QLatin1Char(':')) ||
      assetId == QStringLiteral("..") || assetId == QStringLiteral(".")) {
    throw ArgumentError(QStringLiteral("Asset id cannot name a thumbnail file: ") + assetId);
  }
  ImportPlan result;
  result.folder = session.package().assetsDirectory() + QLatin1Char('/') + kFolder;
  result.previous = row->thumbnailPath().value_or(QString());
  result.target = result.folder + QLatin1Char('/') + unusedPictureName(result.folder, assetId, now(), extension);
  return result;
}

}  // namespace

QCoro::Task<QString> AssetThumbnailImporter::importFromFile(QString assetId, QString sourcePath) {
  // Kept alive across the copy, should the project close meanwhile.
  const std::shared_ptr<ProjectSession> session = m_session;
  const ImportPlan steps = plan(*session, assetId, sourcePath, m_now);
  const QString packageRoot = session->package().root();
  const QString inFlight = QFileInfo(steps.target).fileName();
  copiesInFlight().insert(inFlight);
  try {
    // The folder is made through real folders only: a link in its place
    // would take the copy, and the sweep of unnamed pictures, into another
    // folder of the user's.
    co_await copyPictureInside(packageRoot, steps.folder, sourcePath, steps.target);
  } catch (...) {
    copiesInFlight().erase(inFlight);
    fs::removeFileInsideQuietly(packageRoot, steps.target);
    throw;
  }
  copiesInFlight().erase(inFlight);

  try {
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(session->database());
    session->database().assetDao().setThumbnail(assetId, steps.target);
  } catch (...) {
    fs::removeFileInsideQuietly(packageRoot, steps.target);
    throw;
  }

  if (!steps.previous.isEmpty()) {
    const QString old = session->package().locateStored(steps.previous).value_or(QString());
    // Only a picture of this package's thumbnail folder is ours to delete.
    if (!old.isEmpty() && paths::comparisonKey(old) != paths::comparisonKey(steps.target) &&
        paths::comparisonKey(QFileInfo(old).absolutePath()) == paths::comparisonKey(steps.folder)) {
      fs::removeFileInsideQuietly(packageRoot, old);
    }
  }
  co_return steps.target;
}

}  // namespace zelk
