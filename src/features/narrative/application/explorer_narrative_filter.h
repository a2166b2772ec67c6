#pragma once
// The open project's narrative assignments, as the character group's
// narrative filter reads them.
#include "core/state/future_provider.h"
#include "features/narrative/domain/narrative_character_filter.h"

#include <vector>

namespace zelk {

// Every assignment of the open project in the database's order; empty
// without a project. Read tolerantly by the assignment repository.
QCoro::Task<std::vector<NarrativeAssignment>> loadExplorerNarrativeAssignments(Ref ref);
inline const FutureProvider<std::vector<NarrativeAssignment>> explorerNarrativeAssignmentsProvider{
    "explorerNarrativeAssignmentsProvider", loadExplorerNarrativeAssignments};

}  // namespace zelk
