/*
 * Raises a counter held by the provider, so repeated announcements still change its state.
 */
#include "project_store/persistence/project_content_changes.h"

#include "core/state/provider_container.h"

namespace zelk {

void announceProjectContentChange(ProviderContainer& providers) {
  providers.notifier(projectContentChangesProvider)->announce();
}

}  // namespace zelk
