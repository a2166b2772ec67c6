#pragma once
// The three explorer modules the settings hub reports for a project, read
// from the workspace's module preferences of that project.
#include "core/state/future_provider.h"

#include <QString>

namespace zelk {

struct SidebarModuleFlags {
  bool wardrobe = true;
  bool weapons = false;
  bool storyItems = false;

  bool operator==(const SidebarModuleFlags&) const = default;
};

QCoro::Task<SidebarModuleFlags> loadSidebarModuleFlags(Ref ref, QString projectId);

inline const FutureProviderFamily<SidebarModuleFlags, QString> sidebarModuleFlagsProvider{
    "sidebarModuleFlagsProvider", loadSidebarModuleFlags};

}  // namespace zelk
