/*
 * Removes a package folder by handing removeTreeInside its root and path.
 */
#include "features/story/application/directory_path.h"

#include "core/platform/package_files.h"

namespace zelk {

void DirectoryPath::deleteIfExists() const {
  fs::removeTreeInside(m_root, m_path);
}

}  // namespace zelk
