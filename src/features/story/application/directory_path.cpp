#include "features/story/application/directory_path.h"

#include "core/platform/file_system.h"

namespace zelk {

void DirectoryPath::deleteIfExists() const {
  if (fs::exists(m_path)) fs::removeRecursive(m_path);
}

}  // namespace zelk
