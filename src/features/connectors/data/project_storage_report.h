#pragma once
// Every file of a project package with its size and what kind of storage
// it is.
#include <QList>
#include <QString>

#include <cstdint>

namespace zelk {

// In the order totals are shown.
enum class ProjectStorageCategory {
  database,
  reference,
  image,
  video,
  audio,
  generated,
  exportFile,
  backup,
  cache,
  other
};

inline constexpr ProjectStorageCategory kProjectStorageCategories[] = {
    ProjectStorageCategory::database, ProjectStorageCategory::reference,  ProjectStorageCategory::image,
    ProjectStorageCategory::video,    ProjectStorageCategory::audio,      ProjectStorageCategory::generated,
    ProjectStorageCategory::exportFile, ProjectStorageCategory::backup,   ProjectStorageCategory::cache,
    ProjectStorageCategory::other};

// The category of a package-relative, "/"-separated path.
ProjectStorageCategory projectStorageCategoryOf(const QString& relativePath);

struct ProjectStorageFile {
  QString relativePath;
  std::int64_t sizeBytes = 0;
  ProjectStorageCategory category = ProjectStorageCategory::other;
};

struct ProjectStorageReport {
  QList<ProjectStorageFile> files;
  std::int64_t totalBytes() const;
  std::int64_t bytesFor(ProjectStorageCategory category) const;
};

}  // namespace zelk
