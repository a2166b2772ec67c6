#pragma once
// The file a project's cover is read from. A relative thumbnail path is
// stored data: it is resolved inside the project's package and refused when
// it leaves it. An absolute path (a cover the user picked elsewhere) is read
// as it is.
#include <QString>

#include <optional>

namespace zelk {

class ProjectModel;

// None without a thumbnail, with a blank one, or when a relative path
// escapes the package.
std::optional<QString> projectThumbnailFile(const ProjectModel* project);

}  // namespace zelk
