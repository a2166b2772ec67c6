#include "app/bootstrap/app_command_types.h"

#include "core/persistence/project_session_services.h"
#include "features/relations/application/relation_command.h"

namespace zelk {

// The character and timeline command types arrive with their features;
// until then stored rows of those types are skipped on open.
void registerAppCommandTypes(CommandTypeRegistry& registry, const ProjectSessionScope& scope) {
  RelationCommand::registerTypes(registry, scope.database);
}

ProviderOverride appCommandTypesOverride() {
  return projectCommandTypesProvider.overrideWithValue(registerAppCommandTypes);
}

}  // namespace zelk
