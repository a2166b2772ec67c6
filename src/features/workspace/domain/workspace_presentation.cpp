/*
 * Maps an asset type to one fixed row of title, icon and section tabs, and picks which of a row's
 * sections to show. forAssetType answers the main types from the row functions at the top and
 * hands the rest to supportingAsset. The rows are function-local statics, built on first use and
 * returned by reference, so a caller may keep the reference and repeated calls for one type give
 * the same object. activeSection then checks the stored section against the row it is called on.
 */
#include "features/workspace/domain/workspace_presentation.h"

namespace zelk {

namespace {

using P = WorkspacePresentation;

const P& novel() {
  static const P row{WorkspaceKind::novel, QStringLiteral("Novel Workspace"), QStringLiteral("auto_stories_outlined"),
                     {QStringLiteral("Manuscript"), QStringLiteral("Planning")}};
  return row;
}

const P& characterRow() {
  static const P row{WorkspaceKind::character,
                     QStringLiteral("Character Workspace"),
                     QStringLiteral("person_outline"),
                     {QStringLiteral("Overview"), QStringLiteral("Character Sheet"), QStringLiteral("Wardrobe"),
                      QStringLiteral("Weapons"), QStringLiteral("Expressions Library"), QStringLiteral("Abilities"),
                      QStringLiteral("Story"), QStringLiteral("Timeline"), QStringLiteral("AI Assets"),
                      QStringLiteral("Relations"), QStringLiteral("Notes")}};
  return row;
}

// Shares WorkspaceKind::worldbuilding with the environment and world collection rows, so the three
// read the same stored section although their tabs differ. activeSection deals with a label this
// row lacks.
const P& creature() {
  static const P row{WorkspaceKind::worldbuilding,
                     QStringLiteral("Creature Workspace"),
                     QStringLiteral("pets_outlined"),
                     {QStringLiteral("Sheet"), QStringLiteral("Profile"), QStringLiteral("Anatomy"),
                      QStringLiteral("Abilities"), QStringLiteral("Modes"), QStringLiteral("Ecology")}};
  return row;
}

const P& environment() {
  static const P row{WorkspaceKind::worldbuilding, QStringLiteral("Worldbuilding Workspace"),
                     QStringLiteral("place_outlined"), {QStringLiteral("Sheet"), QStringLiteral("Details")}};
  return row;
}

const P& worldCollection() {
  static const P row{WorkspaceKind::worldbuilding,
                     QStringLiteral("Worldbuilding Workspace"),
                     QStringLiteral("public_outlined"),
                     {QStringLiteral("Location"), QStringLiteral("Faction"), QStringLiteral("Organizations"),
                      QStringLiteral("Timeline"), QStringLiteral("Lore Notes")}};
  return row;
}

// Returns by value; the statics in supportingAsset keep the results. Title and icon are read as
// UTF-8.
P assetRow(const char* title, const char* icon, QStringList sections) {
  return P{WorkspaceKind::asset, QString::fromUtf8(title), QString::fromUtf8(icon), std::move(sections)};
}

}  // namespace

const WorkspacePresentation& WorkspacePresentation::forAssetType(std::optional<AssetType> type) {
  // Has to come before the switch, which dereferences the optional.
  if (!type) return novel();
  switch (*type) {
    case AssetType::story:
    case AssetType::scene:
      return novel();
    case AssetType::character:
      return characterRow();
    case AssetType::creature:
      return creature();
    case AssetType::environment:
      return environment();
    case AssetType::faction:
    case AssetType::timeline:
    case AssetType::species:
    case AssetType::technology:
    case AssetType::powerSystem:
      return worldCollection();
    // Besides the five supporting kinds this catches types without any row, such as vehicle, which
    // end at the generic one.
    default:
      return supportingAsset(*type);
  }
}

const WorkspacePresentation& WorkspacePresentation::supportingAsset(AssetType type) {
  const QString sheet = QStringLiteral("Sheet");
  const QString details = QStringLiteral("Details");
  const QString references = QStringLiteral("References");
  static const P wardrobe =
      assetRow("Wardrobe Workspace", "checkroom_outlined", {sheet, details, QStringLiteral("Variants"), references});
  static const P weapon =
      assetRow("Weapon Workspace", "auto_fix_high_outlined", {sheet, details, QStringLiteral("Variants"), references});
  static const P armor = assetRow("Armor Workspace", "shield_outlined", {sheet, details, references});
  static const P accessory = assetRow("Accessories Workspace", "watch_outlined", {sheet, details, references});
  static const P prop =
      assetRow("Item Workspace", "inventory_2_outlined", {sheet, details, QStringLiteral("States"), references});
  // Has no Sheet, so its fallback section is Details, while the other rows here fall back to
  // Sheet.
  static const P generic = assetRow("Asset Workspace", "inventory_2_outlined", {details});
  switch (type) {
    case AssetType::wardrobe: return wardrobe;
    case AssetType::weapon: return weapon;
    case AssetType::armor: return armor;
    case AssetType::accessory: return accessory;
    case AssetType::prop: return prop;
    default: return generic;
  }
}

QString WorkspacePresentation::activeSection(const WorkspaceSectionState& state) const {
  const std::optional<QString> stored = state.sectionOf(kind);
  // The check is needed because rows share a kind. With "Timeline" stored for worldbuilding, a
  // faction shows Timeline, but an environment has only Sheet and Details and gets Sheet.
  if (stored && sections.contains(*stored)) return *stored;
  // The novel's document menu entries are sections without a tab.
  static const QStringList novelMenu{QStringLiteral("Versions"), QStringLiteral("Export"),
                                     QStringLiteral("Lore Links"), QStringLiteral("Cast")};
  // A stored "Export" is returned for the novel although no tab carries it; for another kind the
  // same label falls through to the first section.
  if (stored && kind == WorkspaceKind::novel && novelMenu.contains(*stored)) return *stored;
  // front() needs a non-empty list, so a new row must have at least one section.
  return sections.front();
}

}  // namespace zelk
