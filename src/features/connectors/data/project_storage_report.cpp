/*
 * Sorts package files into storage categories by the leading folders of their path, and sums their
 * sizes over the whole report or for one category.
 */
#include "features/connectors/data/project_storage_report.h"

namespace zelk {

ProjectStorageCategory projectStorageCategoryOf(const QString& relativePath) {
  using C = ProjectStorageCategory;
  // Only this exact path is the database; any other file under "database/" ends up as `other`.
  if (relativePath == QStringLiteral("database/project.db")) return C::database;
  const QStringView path(relativePath);
  const qsizetype firstEnd = path.indexOf(u'/');
  const QStringView first = firstEnd < 0 ? path : path.left(firstEnd);
  if (first == u"cache") return C::cache;
  if (first == u"backups") return C::backup;
  if (first == u"exports") return C::exportFile;
  // For "assets/images/a.png", `first` is "assets" and `second` below is "images". Names are
  // compared with case, so "Assets/images/a.png" is `other`.
  if (firstEnd < 0 || first != u"assets") return C::other;
  const QStringView rest = path.mid(firstEnd + 1);
  const qsizetype secondEnd = rest.indexOf(u'/');
  const QStringView second = secondEnd < 0 ? rest : rest.left(secondEnd);
  if (second == u"references") return C::reference;
  if (second == u"audio") return C::audio;
  if (second == u"video") return C::video;
  if (second == u"generated") return C::generated;
  if (second == u"images") return C::image;
  return C::other;
}

std::int64_t ProjectStorageReport::totalBytes() const {
  std::int64_t total = 0;
  for (const ProjectStorageFile& file : files) total += file.sizeBytes;
  return total;
}

// Each call scans the full list. As a file has exactly one category, the sums over all categories
// add up to `totalBytes`.
std::int64_t ProjectStorageReport::bytesFor(ProjectStorageCategory category) const {
  std::int64_t total = 0;
  for (const ProjectStorageFile& file : files) {
    if (file.category == category) total += file.sizeBytes;
  }
  return total;
}

}  // namespace zelk
