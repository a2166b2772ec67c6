/*
 * Awaits a project's module preferences and copies three of their switches by position, so the
 * order must match the members of SidebarModuleFlags.
 */
#include "features/settings/application/sidebar_module_flags.h"

#include "features/explorer/application/sidebar_module_preferences_providers.h"

namespace zelk {

QCoro::Task<SidebarModuleFlags> loadSidebarModuleFlags(Ref ref, QString projectId) {
  const ProjectSidebarModulePreferences preferences =
      co_await ref.watchFuture(projectSidebarModulePreferencesProvider(projectId));
  co_return SidebarModuleFlags{preferences.wardrobe, preferences.weapons, preferences.storyItems};
}

}  // namespace zelk
