#include "features/connectors/data/project_storage_report.h"

namespace zelk {

ProjectStorageCategory projectStorageCategoryOf(const QString& relativePath) {
  using C = ProjectStorageCategory;
  if (relativePath == QStringLiteral("database/project.db")) return C::database;
  const QStringList segments = relativePath.split(u'/');
  const QString& first = segments.front();
  if (first == QStringLiteral("cache")) return C::cache;
  if (first == QStringLiteral("backups")) return C::backup;
  if (first == QStringLiteral("exports")) return C::exportFile;
  if (segments.size() == 1 || first != QStringLiteral("assets")) return C::other;
  const QString& second = segments.at(1);
  if (second == QStringLiteral("references")) return C::reference;
  if (second == QStringLiteral("audio")) return C::audio;
  if (second == QStringLiteral("video")) return C::video;
  if (second == QStringLiteral("generated")) return C::generated;
  if (second == QStringLiteral("images")) return C::image;
  return C::other;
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

}  // namespace zelk
