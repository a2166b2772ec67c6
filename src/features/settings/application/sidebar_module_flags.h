#pragma once
// The three explorer modules the settings hub reports for a project. The
// workspace owns the preferences themselves (their file, recommendation and
// dialog); until its provider is wired here, every project reads as the
// preferences' built-in default.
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
