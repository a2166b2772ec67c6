/*
 * Picks the inspector widget for the current selection: an empty one when nothing is selected or
 * the selection belongs to another project, otherwise one chosen by asset type.
 */
#include "features/inspector/presentation/inspector_resolver.h"

#include "features/character/presentation/character_inspector.h"
#include "features/environment/presentation/environment_inspector.h"
#include "features/inspector/presentation/inspectors/asset_inspectors.h"
#include "features/story/presentation/story_inspector.h"
#include "project_store/selection/selection_model.h"

namespace zelk {

// Returns a new widget on each call and sets no parent here, so the caller has to take it over.
QWidget* InspectorResolver::inspectorFor(ProviderContainer& providers, const std::optional<SelectionModel>& selection,
                                         const std::optional<QString>& projectId) {
  if (!selection) return new EmptyInspector;
  // A selection without a key passes for any project; one with a key fails when projectId is
  // empty.
  if (selection->workspaceKey && selection->workspaceKey != projectId) return new EmptyInspector;
  const QString& id = selection->entityId;
  switch (selection->type) {
    case AssetType::character:
      return new CharacterInspector(providers, id);
    case AssetType::wardrobe:
      return new ReferenceWardrobeInspector(providers, id);
    case AssetType::prop:
      return new ItemInspector(providers, id);
    case AssetType::weapon:
      return new WeaponInspector(providers, id);
    case AssetType::story:
      return new StoryInspector(providers, id);
    case AssetType::environment:
      return new EnvironmentInspector(providers, id);
    default:
      // Types without a case share this inspector, so it needs the type too.
      return new AssetRowInspector(providers, id, selection->type);
  }
}

}  // namespace zelk
