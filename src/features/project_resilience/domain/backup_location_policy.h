#pragma once
#include "project_store/project_package/project_package.h"

#include <QString>

namespace zelk {

class BackupLocationPolicy {
 public:
  // True when the backup folder is neither the package root nor inside it.
  // Both paths are made absolute and normalised (not resolved through
  // symbolic links), so "<root>-old" next to the package counts as outside.
  static bool isExternalBackup(const ProjectPackage& package, const QString& path);
};

}  // namespace zelk
