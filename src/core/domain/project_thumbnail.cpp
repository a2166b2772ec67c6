/*
 * Reduces a project's stored thumbnail text to one optional path, so a path escape reaches the
 * caller as none, not as an exception.
 */
#include "core/domain/project_thumbnail.h"

#include "core/domain/project_model.h"
#include "core/errors.h"
#include "core/platform/paths.h"

namespace zelk {

std::optional<QString> projectThumbnailFile(const ProjectModel* project) {
  if (project == nullptr || !project->thumbnailPath()) return std::nullopt;
  const QString& stored = *project->thumbnailPath();
  // Trimming serves only this test; the path goes on untrimmed.
  if (stored.trimmed().isEmpty()) return std::nullopt;
  if (paths::isAbsolute(stored)) return stored;
  try {
    return paths::resolveInside(project->localPath(), stored);
  } catch (const PathEscapeException&) {
    return std::nullopt;
  }
}

}  // namespace zelk
