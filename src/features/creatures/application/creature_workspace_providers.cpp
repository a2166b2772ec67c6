#include "features/creatures/application/creature_workspace_providers.h"

#include "features/creatures/data/creature_repository.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_session.h"

namespace zelk {

QCoro::Task<CreatureWorkspaceRecord> loadCreatureWorkspace(Ref ref, QString assetId) {
  const auto session = openProjectSession(ref);
  CreatureWorkspaceRecord record;
  if (!session) co_return record;
  CreatureRepository repository(session->database());
  record.creature = repository.getCreature(assetId);
  record.physicalProfile = repository.getPhysicalProfile(assetId);
  record.abilities = repository.abilitiesFor(assetId);
  record.modes = repository.modesFor(assetId);
  co_return record;
}

}  // namespace zelk
