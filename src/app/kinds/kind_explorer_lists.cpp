/*
 * Fills the explorer's lists of characters, creatures and props by turning each kind's models into
 * the same ExplorerEntry rows. Characters are awaited through a watched provider, which
 * reloadCharacterList refreshes by invalidating it; creatures and props are read directly from
 * repositories attached to the open session's database.
 */
#include "features/workspace_contract/application/explorer_list_providers.h"

#include "core/state/provider_container.h"
#include "database/project/project_database.h"
#include "features/character/application/character_providers.h"
#include "features/creatures/data/creature_repository.h"
#include "features/props/data/prop_repository.h"
#include "project_store/persistence/project_session.h"

namespace zelk {

QCoro::Task<ExplorerEntries> loadCharacterExplorer(Ref ref, QString projectId) {
  const std::vector<CharacterModel> characters = co_await ref.watchFuture(characterControllerProvider(projectId));
  ExplorerEntries entries;
  entries.reserve(static_cast<qsizetype>(characters.size()));
  for (const CharacterModel& character : characters) {
    // The fourth field is left at its default here; creatures use it for their category text.
    entries.push_back(ExplorerEntry{character.assetId, character.projectId, character.displayName});
  }
  co_return entries;
}

QCoro::Task<ExplorerEntries> loadCreatureExplorer(Ref ref, QString projectId) {
  const auto session = explorerSessionOf(ref, projectId);
  // With no session to read from, the list comes back empty instead of failing.
  if (!session) co_return ExplorerEntries{};
  ExplorerEntries entries;
  for (const CreatureModel& creature : session->database().attached<CreatureRepository>().listForProject(projectId)) {
    entries.push_back(ExplorerEntry{creature.assetId, creature.projectId, creature.name, toText(creature.category)});
  }
  co_return entries;
}

QCoro::Task<ExplorerEntries> loadPropExplorer(Ref ref, QString projectId) {
  const auto session = explorerSessionOf(ref, projectId);
  if (!session) co_return ExplorerEntries{};
  ExplorerEntries entries;
  for (const PropModel& prop : session->database().attached<PropRepository>().listForProject(projectId)) {
    entries.push_back(ExplorerEntry{prop.assetId, prop.projectId, prop.name});
  }
  co_return entries;
}

// The id must be the one loadCharacterExplorer watched, since the provider is keyed by project.
void reloadCharacterList(ProviderContainer& providers, const QString& projectId) {
  providers.invalidate(characterControllerProvider(projectId));
}

}  // namespace zelk
