#pragma once
// Whether the desktop asks applications to leave out animations. GNOME and
// the desktops built on its settings keep this as the interface's
// "enable-animations" key; where no such answer can be read the result is
// absent, which callers treat as "animations allowed".
#include "core/platform/process_runner.h"
#include "core/state/future_provider.h"

#include <optional>

namespace zelk {

// The answer read through `gsettings`: true when animations are switched
// off, absent when the tool is missing, fails or prints something else.
QCoro::Task<std::optional<bool>> readPlatformAnimationsDisabled(ProcessRunner& runner);

QCoro::Task<std::optional<bool>> loadPlatformAnimationsDisabled(Ref ref);

// Read once per process; tests and tours override it.
inline const FutureProvider<std::optional<bool>> platformAnimationsDisabledProvider{
    "platformAnimationsDisabledProvider", loadPlatformAnimationsDisabled};

// True only for a definite "disabled"; still loading or absent counts as
// allowed.
bool animationsDisabled(const AsyncValue<std::optional<bool>>& answer);

}  // namespace zelk
