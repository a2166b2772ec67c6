/*
 * Maps each screen value to a fixed name through one switch.
 */
#include "features/workspace/presentation/workspace_screens.h"

namespace zelk {

QString workspaceScreenName(WorkspaceScreen screen) {
  switch (screen) {
    case WorkspaceScreen::character: return QStringLiteral("CharacterWorkspaceScreen");
    case WorkspaceScreen::wardrobe: return QStringLiteral("WardrobeWorkspaceScreen");
    case WorkspaceScreen::weapon: return QStringLiteral("WeaponWorkspaceScreen");
    case WorkspaceScreen::supportingAsset: return QStringLiteral("SupportingAssetWorkspaceScreen");
    case WorkspaceScreen::environment: return QStringLiteral("EnvironmentWorkspaceScreen");
    case WorkspaceScreen::creature: return QStringLiteral("CreatureWorkspaceScreen");
    case WorkspaceScreen::story: return QStringLiteral("StoryWorkspaceScreen");
    case WorkspaceScreen::worldbuildingBody: return QStringLiteral("WorldbuildingBody");
    case WorkspaceScreen::createFirst: return QStringLiteral("CreateFirstEmptyState");
    case WorkspaceScreen::creatureEmpty: return QStringLiteral("CreatureEmptyState");
    // Both values share a name because the resolver builds a ProjectOverview for either, so the
    // name alone does not tell them apart.
    case WorkspaceScreen::projectOverview:
    case WorkspaceScreen::selectionOverview: return QStringLiteral("ProjectOverview");
  }
  // Reached only by a value that no case lists. Having no default label lets compilers that check
  // enum switches warn when a new screen lacks a name.
  return {};
}

}  // namespace zelk
