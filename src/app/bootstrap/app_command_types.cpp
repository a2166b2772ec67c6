#include "app/bootstrap/app_command_types.h"

#include "core/persistence/project_session_services.h"
#include "core/time/clock.h"
#include "features/character/application/character_commands.h"
#include "features/character/application/lore_link_retargeting.h"
#include "features/relations/application/relation_command.h"

namespace zelk {

// The timeline command types arrive with their feature; until then stored
// rows of those types are skipped on open. Renames replayed here move lore
// links through the same service as the screens' renames.
void registerAppCommandTypes(CommandTypeRegistry& registry, const ProjectSessionScope& scope) {
  RelationCommand::registerTypes(registry, scope.database);
  registerCharacterCommandTypes(registry, scope, SystemClock::instance(), loreBacklinkRetargeting());
}

ProviderOverride appCommandTypesOverride() {
  return projectCommandTypesProvider.overrideWithValue(registerAppCommandTypes);
}

}  // namespace zelk
