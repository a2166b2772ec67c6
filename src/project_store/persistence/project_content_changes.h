#pragma once
// Things made outside the command bus (a new asset from the explorer, the
// asset library or a loadout chooser, a new novel) are told here, so that
// every list of the project's contents that watches this reads again at once:
// the explorer's groups, the pickers, the asset library, the dashboard's
// counts.
#include "core/state/notifier.h"

#include <cstdint>

namespace zelk {

class ProviderContainer;

class ProjectContentChanges final : public Notifier<std::int64_t> {
 public:
  std::int64_t build() override { return 0; }
  void announce() { setState(state() + 1); }
};

inline const NotifierProvider<ProjectContentChanges> projectContentChangesProvider{"projectContentChangesProvider"};

// Tells every watching list that the open project's contents changed.
void announceProjectContentChange(ProviderContainer& providers);

}  // namespace zelk
