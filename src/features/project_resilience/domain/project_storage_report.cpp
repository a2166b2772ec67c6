/*
 * Sorts package files into storage categories by their path and adds up their sizes.
 * storageCategoryOf looks only at the path text, not at the disk, while bytesFor relies on the
 * category stored in each entry and does not derive it again. Totals are computed afresh on each
 * call, so they follow changes to the file list.
 */
#include "features/project_resilience/domain/project_storage_report.h"

#include <QStringList>

#include <algorithm>

namespace zelk {

QString storageCategoryName(ProjectStorageCategory category) {
  switch (category) {
    case ProjectStorageCategory::database:
      return QStringLiteral("database");
    case ProjectStorageCategory::reference:
      return QStringLiteral("reference");
    case ProjectStorageCategory::image:
      return QStringLiteral("image");
    case ProjectStorageCategory::video:
      return QStringLiteral("video");
    case ProjectStorageCategory::audio:
      return QStringLiteral("audio");
    case ProjectStorageCategory::generated:
      return QStringLiteral("generated");
    case ProjectStorageCategory::exported:
      return QStringLiteral("export");
    case ProjectStorageCategory::backup:
      return QStringLiteral("backup");
    case ProjectStorageCategory::cache:
      return QStringLiteral("cache");
    // Leaves the switch so that this case and a value outside the enumeration share the final
    // return.
    case ProjectStorageCategory::other:
      break;
  }
  return QStringLiteral("other");
}

ProjectStorageCategory storageCategoryOf(const QString& relativePath) {
  // Only this exact path counts as the database; "database/project.db-wal" falls through to other.
  if (relativePath == QStringLiteral("database/project.db")) return ProjectStorageCategory::database;
  const QStringList segments = relativePath.split(QLatin1Char('/'));
  // split keeps empty parts, so even an empty path yields one segment and first() is valid. A
  // leading "/" makes the first segment empty and ends as other.
  const QString& first = segments.first();
  if (first == QStringLiteral("cache")) return ProjectStorageCategory::cache;
  if (first == QStringLiteral("backups")) return ProjectStorageCategory::backup;
  if (first == QStringLiteral("exports")) return ProjectStorageCategory::exported;
  // The size check protects at(1) below: a bare "assets" has no second segment to read.
  if (segments.size() == 1 || first != QStringLiteral("assets")) return ProjectStorageCategory::other;
  const QString& second = segments.at(1);
  if (second == QStringLiteral("references")) return ProjectStorageCategory::reference;
  if (second == QStringLiteral("audio")) return ProjectStorageCategory::audio;
  if (second == QStringLiteral("video")) return ProjectStorageCategory::video;
  if (second == QStringLiteral("generated")) return ProjectStorageCategory::generated;
  if (second == QStringLiteral("images")) return ProjectStorageCategory::image;
  return ProjectStorageCategory::other;
}

std::int64_t ProjectStorageReport::totalBytes() const {
  std::int64_t total = 0;
  for (const ProjectStorageFile& file : files) total += file.sizeBytes;
  return total;
}

std::int64_t ProjectStorageReport::bytesFor(ProjectStorageCategory category) const {
  std::int64_t total = 0;
  for (const ProjectStorageFile& file : files) {
    if (file.category == category) total += file.sizeBytes;
  }
  return total;
}

std::vector<ProjectStorageFile> ProjectStorageReport::largestFiles() const {
  // Sorts a copy, so files keeps its walk order.
  std::vector<ProjectStorageFile> sorted = files;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const ProjectStorageFile& a, const ProjectStorageFile& b) { return a.sizeBytes > b.sizeBytes; });
  return sorted;
}

}  // namespace zelk
