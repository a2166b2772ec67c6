#pragma once
// The preferences the app starts with, in one place, so that whatever runs
// the app's screens (the app itself, the shell's tests and tour) gives them
// the same stores: every screen that keeps a setting and the theme read and
// write the one preference store handed in.
#include "core/state/provider.h"

#include <memory>
#include <vector>

namespace zelk {

class Preferences;

std::vector<ProviderOverride> appPreferencesOverrides(std::shared_ptr<Preferences> preferences);

}  // namespace zelk
