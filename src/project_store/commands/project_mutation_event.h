#pragma once

namespace zelk {

// Says only that a command changed the open project; listeners read the
// details from the mutation state.
struct ProjectMutationEvent {};

}  // namespace zelk
