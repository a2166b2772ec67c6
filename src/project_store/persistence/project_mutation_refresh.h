#pragma once
// Lets a provider follow the changes committed through the open project's
// command bus (executions, undos and redos) by computing itself again.
#include "core/state/ref.h"

#include <memory>

namespace zelk {

class ProjectSession;

// Recomputes the provider of `ref` after the next committed change of
// `session`, until it rebuilds or is disposed.
void refreshOnProjectMutation(const Ref& ref, const std::shared_ptr<ProjectSession>& session);

}  // namespace zelk
