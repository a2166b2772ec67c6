#pragma once
// Every file of a package with its size and storage category, and the
// totals the resilience centre and the account area show.
#include <QString>

#include <cstdint>
#include <vector>

namespace zelk {

// In the order totals are shown. `exported` is the category named "export".
enum class ProjectStorageCategory {
  database,
  reference,
  image,
  video,
  audio,
  generated,
  exported,
  backup,
  cache,
  other
};

inline constexpr ProjectStorageCategory kProjectStorageCategories[] = {
    ProjectStorageCategory::database, ProjectStorageCategory::reference, ProjectStorageCategory::image,
    ProjectStorageCategory::video,    ProjectStorageCategory::audio,     ProjectStorageCategory::generated,
    ProjectStorageCategory::exported, ProjectStorageCategory::backup,    ProjectStorageCategory::cache,
    ProjectStorageCategory::other};

// "database", "reference", ..., "export", ..., "other".
QString storageCategoryName(ProjectStorageCategory category);
// The category of a package-relative "/"-separated path; segments compare
// case-sensitively.
ProjectStorageCategory storageCategoryOf(const QString& relativePath);

struct ProjectStorageFile {
  QString relativePath;
  std::int64_t sizeBytes = 0;
  ProjectStorageCategory category = ProjectStorageCategory::other;

  bool operator==(const ProjectStorageFile&) const = default;
};

struct ProjectStorageReport {
  // In the order of the walk.
  std::vector<ProjectStorageFile> files;

  std::int64_t totalBytes() const;
  std::int64_t bytesFor(ProjectStorageCategory category) const;
  // Largest first; equal sizes in no particular order.
  std::vector<ProjectStorageFile> largestFiles() const;
};

}  // namespace zelk
