/*
 * Decides which screen the centre pane shows, as a pure function of selection, intent, project and
 * section. resolveWorkspaceScreen first asks selectionBelongs; a selection that fails goes to
 * withoutSelection, which works from the intent alone, and one that passes is switched on by type.
 * The key in the result tells which results count as the same screen, so its text has to be built
 * alike on both paths.
 */
#include "features/workspace/domain/workspace_resolution.h"

#include <QStringList>

namespace zelk {

namespace {

bool isWorldCollection(AssetType type) {
  switch (type) {
    case AssetType::faction:
    case AssetType::timeline:
    case AssetType::species:
    case AssetType::technology:
    case AssetType::powerSystem:
      return true;
    default:
      return false;
  }
}

WorkspaceResolution withoutSelection(const std::optional<WorkspaceTypeKey>& intent, const QString& projectId,
                                     const QString& section) {
  WorkspaceResolution shown;
  shown.projectId = projectId;
  shown.section = section;
  // An intent left from another project counts as none and gives the plain project overview.
  if (!intent || intent->workspaceKey != projectId) return shown;
  const AssetType type = intent->type;
  shown.type = type;
  if (type == AssetType::character || type == AssetType::environment) {
    shown.screen = WorkspaceScreen::createFirst;
  } else if (isWorldbuildingIntent(type)) {
    shown.screen = WorkspaceScreen::worldbuildingBody;
    // Same form as worldKey in resolveWorkspaceScreen: for project "p1" both give "wb-p1", so
    // selecting a faction from this screen keeps the key.
    shown.key = QStringLiteral("wb-") + projectId;
  } else if (type == AssetType::creature) {
    shown.screen = WorkspaceScreen::creatureEmpty;
  } else {
    // The screen stays at its default, projectOverview, which takes no type; a weapon intent, for
    // instance, ends here.
    shown.type.reset();
  }
  return shown;
}

}  // namespace

bool selectionBelongs(const std::optional<SelectionModel>& selection, const std::optional<QString>& projectId) {
  // Without an open project, any present selection belongs. With one, a selection that has no
  // workspace key does not, since an empty optional never equals a filled one.
  return selection && (!projectId || selection->workspaceKey == projectId);
}

std::optional<AssetType> shownWorkspaceAssetType(const std::optional<SelectionModel>& selection,
                                                 const std::optional<WorkspaceTypeKey>& intent,
                                                 const std::optional<QString>& projectId) {
  if (selectionBelongs(selection, projectId)) return selection->type;
  if (intent && intent->workspaceKey == projectId) return intent->type;
  return std::nullopt;
}

bool isWorldbuildingIntent(AssetType type) { return type == AssetType::environment || isWorldCollection(type); }

bool opensWorldbuildingCollection(const QString& label) {
  // Matched exactly and with case. The list is wider than the world collection tabs: the plurals
  // and "Relationships" are no tabs there.
  static const QStringList labels{QStringLiteral("Location"),      QStringLiteral("Locations"),
                                  QStringLiteral("Faction"),       QStringLiteral("Factions"),
                                  QStringLiteral("Relationships"), QStringLiteral("Timeline"),
                                  QStringLiteral("Lore Notes"),    QStringLiteral("Organizations")};
  return labels.contains(label);
}

WorkspaceResolution resolveWorkspaceScreen(const std::optional<SelectionModel>& selection,
                                           const std::optional<WorkspaceTypeKey>& intent, const QString& projectId,
                                           const QString& section) {
  // projectId becomes a filled optional here, so past this line the selection's workspace key
  // equals projectId.
  if (!selectionBelongs(selection, projectId)) return withoutSelection(intent, projectId, section);
  const AssetType type = selection->type;
  WorkspaceResolution shown;
  shown.projectId = projectId;
  shown.assetId = selection->entityId;
  shown.section = section;
  const QString worldKey = QStringLiteral("wb-") + selection->workspaceKey.value_or(QString());
  switch (type) {
    case AssetType::character: shown.screen = WorkspaceScreen::character; break;
    case AssetType::wardrobe: shown.screen = WorkspaceScreen::wardrobe; break;
    case AssetType::weapon: shown.screen = WorkspaceScreen::weapon; break;
    case AssetType::armor:
    case AssetType::accessory:
    case AssetType::prop:
    case AssetType::vehicle:
      shown.screen = WorkspaceScreen::supportingAsset;
      shown.type = type;
      break;
    case AssetType::environment:
      shown.type = type;
      // With "Timeline" active a selected environment opens the shared worldbuilding body; with
      // "Sheet" or "Details" it opens its own screen, without a key.
      if (opensWorldbuildingCollection(section)) {
        shown.screen = WorkspaceScreen::worldbuildingBody;
        shown.key = worldKey;
      } else {
        shown.screen = WorkspaceScreen::environment;
      }
      break;
    case AssetType::creature: shown.screen = WorkspaceScreen::creature; break;
    case AssetType::story:
      shown.screen = WorkspaceScreen::story;
      // Keyed by the asset, not the section: changing sections within a story keeps the key,
      // choosing another story changes it.
      shown.key = QStringLiteral("story-") + selection->entityId;
      break;
    default:
      if (isWorldCollection(type)) {
        shown.screen = WorkspaceScreen::worldbuildingBody;
        shown.type = type;
        shown.key = worldKey;
        break;
      }
      // Nothing of this type opens on its own; the overview stands in
      // without any of the project's actions.
      WorkspaceResolution bare;
      // Starts from a fresh result, since shown already carries the asset id and section, which
      // this screen must not get. A selected scene ends here.
      bare.screen = WorkspaceScreen::selectionOverview;
      bare.projectId = projectId;
      return bare;
  }
  return shown;
}

}  // namespace zelk
