#pragma once
#include "core/errors.h"

namespace zelk {

// A plugin manifest that cannot be accepted; the message says why.
ZELK_DECLARE_EXCEPTION(PluginManifestException, ZelkException)

}  // namespace zelk
