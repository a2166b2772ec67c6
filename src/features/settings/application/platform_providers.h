#pragma once
// The running platform as providers: its capabilities, and a constant state
// that the information screens watch only to rebuild with it.
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/settings/domain/platform_capability_set.h"

namespace zelk {

// No platform detection: every build reports the desktop set.
inline const Provider<PlatformCapabilitySet> platformCapabilitiesProvider{
    "platformCapabilitiesProvider", [](Ref) { return PlatformCapabilitySet::desktop(); }};

struct PlatformState {
  bool operator==(const PlatformState&) const = default;
};

class PlatformController final : public Notifier<PlatformState> {
 public:
  PlatformState build() override { return {}; }
};

inline const NotifierProvider<PlatformController> platformProvider{"platformProvider"};

}  // namespace zelk
