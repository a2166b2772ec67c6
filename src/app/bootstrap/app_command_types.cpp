/*
 * Registers the relation, timeline-clip and character commands in a session's registry, and offers
 * that function as a provider override.
 */
#include "app/bootstrap/app_command_types.h"

#include "core/time/clock.h"
#include "features/character/application/character_commands.h"
#include "features/character/application/lore_link_retargeting.h"
#include "features/relations/application/relation_command.h"
#include "features/story/application/move_timeline_clip_command.h"
#include "project_store/persistence/project_session_services.h"

namespace zelk {

// Renames replayed here move lore links through the same service as the
// screens' renames.
void registerAppCommandTypes(CommandTypeRegistry& registry, const ProjectSessionScope& scope) {
  RelationCommand::registerTypes(registry, scope.database);
  MoveTimelineClipCommand::registerType(registry, scope.database);
  // Unlike the two above, these need the whole scope, a clock and the lore-link service.
  registerCharacterCommandTypes(registry, scope, SystemClock::instance(), loreBacklinkRetargeting());
}

ProviderOverride appCommandTypesOverride() {
  // The function itself is the value: making the override registers nothing yet.
  return projectCommandTypesProvider.overrideWithValue(registerAppCommandTypes);
}

}  // namespace zelk
