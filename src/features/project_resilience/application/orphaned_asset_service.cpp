/*
 * Finds files under the assets folder that nothing in the project names and moves them to the
 * project trash. Used paths come from path-like text columns of the database and from a walk of
 * the poster folder; a second walk of the assets folder keeps what that set lacks. Both sides are
 * compared as package-relative text with forward slashes, so they must be spelled alike. Database
 * queries run in the calling coroutine, while the folder walks run on a worker.
 */
#include "features/project_resilience/application/orphaned_asset_service.h"

#include "core/async/worker.h"
#include "core/errors.h"
#include "core/platform/paths.h"
#include "database/project/project_database.h"
#include "database/sql/expr.h"
#include "database/sql/result_row.h"
#include "features/project_resilience/data/file_tree_walk.h"
#include "project_store/persistence/project_trash_service.h"

#include <QFileInfo>

#include <algorithm>

namespace zelk {

namespace {

const QString kAssetsPrefix = QStringLiteral("assets/");

// A path held only in these tables does not count as use, so a file named just in trash_entries is
// still an orphan.
bool isBookkeepingTable(const QString& table) {
  static const QStringList tables = {"external_files", "project_backups", "cache_entries", "trash_entries",
                                     "project_migration_history"};
  return tables.contains(table);
}

// Matches by exact, case-sensitive name: "cover_path" and "icon_file" count, "filepath" does not.
// A column that keeps asset paths must fit this pattern, or its files are taken for orphans.
bool isPathColumn(const QString& column) {
  return column == QStringLiteral("path") || column.endsWith(QStringLiteral("_path")) ||
         column.endsWith(QStringLiteral("_file"));
}

// An absolute path inside the package as a package-relative one; none
// elsewhere.
std::optional<QString> insidePackage(const QString& absolute, const QString& root, const QString& canonicalRoot) {
  // Each form of the path is compared with the root in the same form, normalized first, then
  // canonical. The added slash keeps "/p/demo2/a" from matching root "/p/demo";
  // "/p/demo/assets/a.png" gives "assets/a.png".
  for (const auto& [path, base] :
       {std::pair{paths::normalize(absolute), root}, std::pair{paths::canonicalize(absolute), canonicalRoot}}) {
    if (path.startsWith(base + QLatin1Char('/'))) return path.mid(base.size() + 1);
  }
  return std::nullopt;
}

QSet<QString> referencedInDatabase(ProjectDatabase& database, const ProjectPackage& package) {
  const QString root = paths::normalize(package.root());
  const QString canonicalRoot = paths::canonicalize(package.root());
  QSet<QString> referenced;
  const std::vector<sql::ResultRow> tables = database.query(
      QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
  for (const sql::ResultRow& tableRow : tables) {
    const QString table = tableRow.at(0).text();
    if (isBookkeepingTable(table)) continue;
    const QString quotedTable = sql::quoteIdentifier(table);
    for (const sql::ResultRow& column :
         database.query(QStringLiteral("PRAGMA table_info(") + quotedTable + QLatin1Char(')'))) {
      const QString name = column[std::string_view("name")].text();
      if (!isPathColumn(name)) continue;
      const QString quotedColumn = sql::quoteIdentifier(name);
      for (const sql::ResultRow& value :
           database.query(QStringLiteral("SELECT ") + quotedColumn + QStringLiteral(" FROM ") + quotedTable +
                          QStringLiteral(" WHERE ") + quotedColumn + QStringLiteral(" IS NOT NULL"))) {
        // SQLite columns can hold values of other types than declared, and only text can name a
        // file.
        if (value.at(0).type() != sql::SqlValue::Type::Text) continue;
        QString path = value.at(0).text();
        // Turns "assets\img\a.png" into "assets/img/a.png", the form in which the walk reports
        // files.
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Thumbnails are stored by absolute path inside the package.
        if (paths::isAbsolute(path)) {
          const std::optional<QString> relative = insidePackage(path, root, canonicalRoot);
          if (!relative) continue;
          path = *relative;
        }
        if (path.startsWith(kAssetsPrefix)) referenced.insert(path);
      }
    }
  }
  return referenced;
}

// Poster documents name their images themselves, relative to their folder.
QSet<QString> posterFiles(const ProjectPackage& package) {
  QSet<QString> files;
  const QString folder = package.root() + QLatin1Char('/') + OrphanedAssetService::kPosterFolder;
  // Every file found here counts as used, whether or not a poster document names it.
  walkFiles(folder, {LinkFollowing::never, {}, {}}, [&files](const QString& relative, const QString&) {
    files.insert(OrphanedAssetService::kPosterFolder + QLatin1Char('/') + relative);
  });
  return files;
}

QSet<QString> orphansAmong(const ProjectPackage& package, const QSet<QString>& referenced) {
  QSet<QString> orphans;
  walkFiles(package.assetsDirectory(), {LinkFollowing::never, {}, {}},
            [&orphans, &referenced](const QString& relative, const QString&) {
              const QString path = kAssetsPrefix + relative;
              if (!referenced.contains(path)) orphans.insert(path);
            });
  return orphans;
}

}  // namespace

OrphanedAssetService::OrphanedAssetService(ProjectDatabase& database, ProjectPackage package)
    : m_database(database), m_package(std::move(package)) {}

QCoro::Task<QSet<QString>> OrphanedAssetService::referencedAssetPaths() const {
  QSet<QString> referenced = referencedInDatabase(m_database, m_package);
  // The worker gets its own copy of the package and never touches the database.
  auto work = [package = m_package] { return posterFiles(package); };
  referenced.unite(co_await async::runOnWorker(std::move(work)));
  co_return referenced;
}

QCoro::Task<QSet<QString>> OrphanedAssetService::orphanedAssetPaths() const {
  QSet<QString> referenced = co_await referencedAssetPaths();
  auto work = [package = m_package, referenced = std::move(referenced)] { return orphansAmong(package, referenced); };
  co_return co_await async::runOnWorker(std::move(work));
}

QCoro::Task<int> OrphanedAssetService::moveOrphansToTrash() const {
  const QSet<QString> orphans = co_await orphanedAssetPaths();
  QStringList ordered(orphans.begin(), orphans.end());
  // A set has no fixed order; sorting makes files go to the trash in path order.
  std::sort(ordered.begin(), ordered.end());
  ProjectTrashService trash(m_package);
  int moved = 0;
  for (const QString& path : ordered) {
    const QString file = m_package.resolve(path);
    // A file gone since the walk is skipped and not counted: three orphans with one gone give 2.
    if (!QFileInfo(file).isFile()) continue;
    // Moves run one after another. An exception ends the loop, and files already moved are not
    // brought back here.
    co_await trash.moveToTrash(file);
    ++moved;
  }
  co_return moved;
}

}  // namespace zelk
