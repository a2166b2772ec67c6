#pragma once
// The command types of the app's features that a project session rebuilds
// from its stored history. The store below cannot name the features, so
// start-up hands them over as an override of projectCommandTypesProvider.
#include "core/state/provider.h"

namespace zelk {

class CommandTypeRegistry;
struct ProjectSessionScope;

void registerAppCommandTypes(CommandTypeRegistry& registry, const ProjectSessionScope& scope);
ProviderOverride appCommandTypesOverride();

}  // namespace zelk
