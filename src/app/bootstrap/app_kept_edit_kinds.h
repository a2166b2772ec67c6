#pragma once
// The kinds of kept edits the app's features make besides drafts: a
// poster's text and a character's private notes. The store below cannot
// name the features, so start-up hands them over as an override of
// keptEditKindsProvider.
#include "core/state/provider.h"

#include <vector>

namespace zelk {

struct KeptEditKind;

std::vector<KeptEditKind> appKeptEditKinds();
ProviderOverride appKeptEditKindsOverride();

}  // namespace zelk
