#pragma once
// Reads the records of a package's trash (`trash/<id>.json`, direct entries
// only). A record that cannot be read, parsed or typed, or whose paths are
// absolute or lead out of the package, is skipped without a message.
#include "features/project_resilience/domain/trash_record.h"
#include "project_store/project_package/project_package.h"

#include <vector>

namespace zelk {

class ProjectTrashRecords {
 public:
  // In listing order; empty without a `trash/` folder.
  static std::vector<TrashRecord> read(const ProjectPackage& package);
};

}  // namespace zelk
