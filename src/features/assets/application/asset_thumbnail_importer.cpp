#include "features/assets/application/asset_thumbnail_importer.h"

#include "core/async/worker.h"
#include "core/errors.h"
#include "core/images/image_files.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"
#include "database/project/daos/asset_dao.h"
#include "database/project/project_database.h"
#include "project_store/persistence/project_session.h"

#include "database/sql/result_row.h"

#include <QFileInfo>

#include <set>

namespace zelk {

namespace {

const QString kFolder = QStringLiteral("asset_thumbnails");

// Copies of this process not yet named by their row; a sweep leaves them.
std::set<QString>& copiesInFlight() {
  static std::set<QString> copies;
  return copies;
}

}  // namespace

void AssetThumbnailImporter::removeUnnamedThumbnails(const ProjectPackage& package, ProjectDatabase& database) {
  const QString folder = package.assetsDirectory() + QLatin1Char('/') + kFolder;
  if (!fs::isFolderInside(package.root(), folder)) return;
  // Read whole before anything goes: a failed read removes nothing.
  const QString assetsDirectory = package.assetsDirectory();
  std::set<QString> named;
  for (const sql::ResultRow& row : database.query(
           QStringLiteral(R"(SELECT "thumbnail_path" FROM "assets" WHERE "thumbnail_path" IS NOT NULL)"))) {
    const QString resolved = AssetThumbnailImporter::resolveStoredPath(assetsDirectory, row.at(0).text());
    if (!resolved.isEmpty()) named.insert(paths::comparisonKey(resolved));
  }
  fs::removeRegularFilesInside(package.root(), folder, [&](const QString& name) {
    const QString key = paths::comparisonKey(folder + QLatin1Char('/') + name);
    return !named.contains(key) && !copiesInFlight().contains(key);
  });
}

AssetThumbnailImporter::AssetThumbnailImporter(std::shared_ptr<ProjectSession> session, Micros now)
    : m_session(std::move(session)), m_now(std::move(now)) {}

QString AssetThumbnailImporter::thumbnailDirectory() const {
  return m_session->package().assetsDirectory() + QLatin1Char('/') + kFolder;
}

QString AssetThumbnailImporter::resolveStoredPath(const QString& assetsDirectory, const QString& stored) {
  const QString slashed = QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QStringList parts = slashed.split(QLatin1Char('/'));
  if (parts.size() >= 3 && parts[parts.size() - 3] == QStringLiteral("assets") &&
      parts[parts.size() - 2] == kFolder) {
    const QString name = parts.last();
    if (!name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..")) {
      const QString local = assetsDirectory + QLatin1Char('/') + kFolder + QLatin1Char('/') + name;
      if (fs::exists(local)) return local;
    }
  }
  // A relative path is read inside the package, as every stored path is;
  // one that would leave it names nothing.
  if (!stored.isEmpty() && QFileInfo(stored).isRelative()) {
    try {
      return paths::resolveInside(QFileInfo(assetsDirectory).absolutePath(), stored);
    } catch (const PathEscapeException&) {
      return QString();
    }
  }
  return stored;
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
  // A link in the folder's place would take the copy, and the sweep of
  // unnamed pictures, into another folder of the user's.
  fs::createFoldersInside(session.package().root(), result.folder);
  // Two imports within one microsecond must not share a file.
  std::int64_t micros = now();
  do {
    result.target = result.folder + QLatin1Char('/') + assetId + QLatin1Char('_') + QString::number(micros++) + extension;
  } while (fs::exists(result.target));
  return result;
}

}  // namespace

QCoro::Task<QString> AssetThumbnailImporter::importFromFile(QString assetId, QString sourcePath) {
  // Kept alive across the copy, should the project close meanwhile.
  const std::shared_ptr<ProjectSession> session = m_session;
  const ImportPlan steps = plan(*session, assetId, sourcePath, m_now);
  const QString packageRoot = session->package().root();
  removeUnnamedThumbnails(session->package(), session->database());
  const QString inFlight = paths::comparisonKey(steps.target);
  copiesInFlight().insert(inFlight);
  // Named, not a temporary inside the co_await: the compiler destroys such a
  // closure twice.
  auto copy = [packageRoot, source = sourcePath, target = steps.target] {
    fs::copyFileInside(packageRoot, source, target);
  };
  try {
    co_await async::runOnWorker(std::move(copy));
  } catch (...) {
    copiesInFlight().erase(inFlight);
    fs::removeFileInsideQuietly(packageRoot, steps.target);
    throw;
  }
  copiesInFlight().erase(inFlight);

  try {
    session->database().assetDao().setThumbnail(assetId, steps.target);
  } catch (...) {
    fs::removeFileInsideQuietly(packageRoot, steps.target);
    throw;
  }

  if (!steps.previous.isEmpty()) {
    const QString old = resolveStoredPath(session->package().assetsDirectory(), steps.previous);
    // Only a picture of this package's thumbnail folder is ours to delete.
    if (!old.isEmpty() && paths::comparisonKey(old) != paths::comparisonKey(steps.target) &&
        paths::comparisonKey(QFileInfo(old).absolutePath()) == paths::comparisonKey(steps.folder)) {
      fs::removeFileInsideQuietly(packageRoot, old);
    }
  }
  co_return steps.target;
}

}  // namespace zelk
