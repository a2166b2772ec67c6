#pragma once
#include <QString>

namespace zelk {

// How a session holds its project. A read-only session cannot save or run
// commands and leaves the lock files alone when it closes.
enum class ProjectOpenMode { readOnly, readWrite };

// "ProjectOpenMode.readOnly", "ProjectOpenMode.readWrite".
QString projectOpenModeText(ProjectOpenMode mode);

}  // namespace zelk
