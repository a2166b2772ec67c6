#pragma once
#include <QString>

#include <set>

namespace zelk {

// What a workflow is allowed to do. A sorted set, so that messages naming the
// permissions read the same on every run.
struct WorkflowPolicy {
  std::set<QString> allowedPermissions;

  bool operator==(const WorkflowPolicy&) const = default;
};

}  // namespace zelk
