// Workspace kinds and sections: the canonical labels every caller agrees
// on, the section a presentation shows for what is stored, and the
// worldbuilding breadcrumbs.
#include "core/state/provider_container.h"
#include "features/workspace/domain/workspace_board_crumbs.h"
#include "features/workspace/domain/workspace_presentation.h"
#include "features/workspace_contract/application/workspace_section_controller.h"
#include "features/workspace_contract/domain/canonical_workspace_section.h"
#include "features/workspace_contract/domain/workspace_type_label.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

using K = WorkspaceKind;

// Each row goes through canonicalWorkspaceSection and then through the section controller, and
// both must give the same stored label. The mapping depends on the kind as well as the text:
// "Relationships" is stored as "Relations" for a character but stays "Relationships" for
// worldbuilding. A label without an alias, such as "Character Sheet", comes back unchanged rather
// than being refused.
TEST(WorkspaceSection, CanonicalLabels) {
  const struct {
    K kind;
    const char* asked;
    const char* stored;
  } cases[] = {
      {K::novel, "Outline", "Planning"},
      {K::novel, "Export", "Export"},
      {K::character, "Profile", "Overview"},
      {K::character, "Identity", "Overview"},
      {K::character, "Overview Character", "Overview"},
      {K::character, "Appearance & Gear", "Wardrobe"},
      {K::character, "Weapon", "Weapons"},
      {K::character, "Expressions", "Expressions Library"},
      {K::character, "Companions & Carry", "Relations"},
      {K::character, "Relationships", "Relations"},
      {K::character, "Character Sheet", "Character Sheet"},
      {K::worldbuilding, "Locations", "Location"},
      {K::worldbuilding, "Factions", "Faction"},
      {K::worldbuilding, "Relationships", "Relationships"},
      {K::worldbuilding, "Timeline", "Timeline"},
      {K::asset, "Reference Files", "References"},
      {K::asset, "Variant", "Variants"},
      {K::asset, "Sheet", "Sheet"},
      // Exact matching: another kind's alias, other case or spaces stay.
      {K::novel, "Profile", "Profile"},
      {K::worldbuilding, "Outline", "Outline"},
      {K::character, "profile", "profile"},
      {K::worldbuilding, " Locations", " Locations"},
  };
  for (const auto& c : cases) {
    // The rows share the same two checks, so the trace puts the kind and the asked label into the
    // message of a failing one.
    SCOPED_TRACE(workspaceKindText(c.kind).toStdString() + " / " + c.asked);
    EXPECT_EQ(canonicalWorkspaceSection(c.kind, QString::fromUtf8(c.asked)), QString::fromUtf8(c.stored));
    // The controller stores exactly that.
    ProviderContainer container;
    // The container is new for each row, so a label that an earlier row stored for the same kind
    // cannot make this one pass.
    container.notifier(workspaceSectionProvider)->activate(c.kind, QString::fromUtf8(c.asked));
    EXPECT_EQ(container.read(workspaceSectionProvider).sectionOf(c.kind), QString::fromUtf8(c.stored));
  }
}

// Checks which presentation an asset type leads to. The kind alone does not settle it: creature,
// environment and powerSystem are all worldbuilding, yet they have 6, 2 and 5 sections, and
// powerSystem starts at "Location" where the other two start at "Sheet".
TEST(WorkspaceSection, PresentationsOfEveryType) {
  const struct {
    // std::nullopt stands for no asset type at all, which must give the same novel presentation as
    // a scene.
    std::optional<AssetType> type;
    K kind;
    const char* title;
    const char* firstSection;
    int sections;
  } cases[] = {
      {std::nullopt, K::novel, "Novel Workspace", "Manuscript", 2},
      {AssetType::scene, K::novel, "Novel Workspace", "Manuscript", 2},
      {AssetType::character, K::character, "Character Workspace", "Overview", 11},
      {AssetType::creature, K::worldbuilding, "Creature Workspace", "Sheet", 6},
      {AssetType::environment, K::worldbuilding, "Worldbuilding Workspace", "Sheet", 2},
      {AssetType::powerSystem, K::worldbuilding, "Worldbuilding Workspace", "Location", 5},
      {AssetType::wardrobe, K::asset, "Wardrobe Workspace", "Sheet", 4},
      {AssetType::armor, K::asset, "Armor Workspace", "Sheet", 3},
      {AssetType::accessory, K::asset, "Accessories Workspace", "Sheet", 3},
      {AssetType::prop, K::asset, "Item Workspace", "Sheet", 4},
      {AssetType::soundEffect, K::asset, "Asset Workspace", "Details", 1},
      {AssetType::aiGeneration, K::asset, "Asset Workspace", "Details", 1},
  };
  for (const auto& c : cases) {
    const WorkspacePresentation& shown = WorkspacePresentation::forAssetType(c.type);
    // A missing type has no name to print, so it is traced as "none" instead of dereferencing an
    // empty optional.
    SCOPED_TRACE(c.type ? assetTypeName(*c.type).toStdString() : "none");
    EXPECT_EQ(shown.kind, c.kind);
    EXPECT_EQ(shown.title, QString::fromUtf8(c.title));
    EXPECT_EQ(shown.sections.size(), c.sections);
    // The {} is a state in which nothing was activated for any kind, so activeSection has no
    // stored label to match and takes the first section.
    EXPECT_EQ(shown.activeSection({}), QString::fromUtf8(c.firstSection)) << "the empty state shows the first";
  }
  // The supporting presentation ignores what the type would get by itself: forAssetType gives a
  // character the "Character Workspace", supportingAsset the "Asset Workspace".
  EXPECT_EQ(WorkspacePresentation::supportingAsset(AssetType::character).title, QStringLiteral("Asset Workspace"));
}

// A stored label is shown only if the presentation has a section of that name; otherwise its first
// section is shown. With "Details" stored for worldbuilding, an environment shows "Details", while
// a creature falls back to "Sheet" and a faction to "Location".
TEST(WorkspaceSection, ActiveSectionFollowsTheStoredLabelOfTheKind) {
  const struct {
    // The activations are applied in order, and each kind keeps its own label. In the last row the
    // novel's "Outline" comes after the asset's "Reference Files", and the armor still shows
    // "References".
    std::vector<std::pair<K, const char*>> activations;
    std::optional<AssetType> shown;
    const char* active;
  } cases[] = {
      {{{K::novel, "Outline"}}, AssetType::story, "Planning"},
      {{{K::novel, "Export"}}, std::nullopt, "Export"},
      {{{K::character, "Export"}}, AssetType::character, "Overview"},
      {{{K::character, "Inventory"}}, AssetType::character, "Overview"},
      {{{K::character, "Weapon"}}, AssetType::character, "Weapons"},
      // One worldbuilding label for creature, environment and the world.
      {{{K::worldbuilding, "Details"}}, AssetType::environment, "Details"},
      {{{K::worldbuilding, "Details"}}, AssetType::creature, "Sheet"},
      {{{K::worldbuilding, "Details"}}, AssetType::faction, "Location"},
      {{{K::worldbuilding, "Relationships"}}, AssetType::faction, "Location"},
      {{{K::worldbuilding, "Relationships"}}, AssetType::environment, "Sheet"},
      {{{K::worldbuilding, "Factions"}}, AssetType::species, "Faction"},
      {{{K::asset, "Variant"}}, AssetType::weapon, "Variants"},
      {{{K::asset, "Variant"}}, AssetType::armor, "Sheet"},
      {{{K::asset, "Reference Files"}, {K::novel, "Outline"}}, AssetType::armor, "References"},
  };
  for (const auto& c : cases) {
    ProviderContainer container;
    for (const auto& [kind, label] : c.activations) {
      // Going through the controller turns an alias into its stored label before any presentation
      // sees it. "Variant" becomes "Variants", which a weapon has as a section; armor does not, so
      // it shows "Sheet".
      container.notifier(workspaceSectionProvider)->activate(kind, QString::fromUtf8(label));
    }
    const WorkspaceSectionState state = container.read(workspaceSectionProvider);
    // The failure message names the last activation through back(), so each row needs at least
    // one.
    EXPECT_EQ(WorkspacePresentation::forAssetType(c.shown).activeSection(state), QString::fromUtf8(c.active))
        << (c.shown ? assetTypeName(*c.shown).toStdString() : "none") << " after " << c.activations.back().second;
  }

  // Falling back changes only what is shown: the unknown label stays stored.
  ProviderContainer container;
  container.notifier(workspaceSectionProvider)->activate(K::character, QStringLiteral("Inventory"));
  EXPECT_EQ(container.read(workspaceSectionProvider).sectionOf(K::character), QStringLiteral("Inventory"));
}

// The crumbs are "Worldbuilding" followed by the section that is active for the type, so aliases
// and the fallback apply here too: "Factions" gives "Faction", and "Sheet", which a faction does
// not have, gives "Location". An environment gets no crumbs although its kind is worldbuilding.
TEST(WorkspaceSection, WorldbuildingCrumbs) {
  const auto stored = [](const char* label) {
    // A novel label is stored in every state. The rows without a section therefore show that
    // "Planning" does not leak into the worldbuilding crumbs, which must still end in "Location".
    WorkspaceSectionState state = WorkspaceSectionState{}.activate(K::novel, QStringLiteral("Outline"));
    return label == nullptr ? state : state.activate(K::worldbuilding, QString::fromUtf8(label));
  };
  const struct {
    std::optional<AssetType> type;
    const char* section;
    // An empty list means that the type has no crumbs at all, not even the leading
    // "Worldbuilding".
    QStringList crumbs;
  } cases[] = {
      {AssetType::faction, nullptr, {"Worldbuilding", "Location"}},
      {AssetType::timeline, "Timeline", {"Worldbuilding", "Timeline"}},
      {AssetType::species, "Lore Notes", {"Worldbuilding", "Lore Notes"}},
      {AssetType::technology, "Organizations", {"Worldbuilding", "Organizations"}},
      {AssetType::powerSystem, "Factions", {"Worldbuilding", "Faction"}},
      {AssetType::faction, "Locations", {"Worldbuilding", "Location"}},
      {AssetType::faction, "Sheet", {"Worldbuilding", "Location"}},
      {AssetType::environment, "Timeline", {}},
      {AssetType::character, nullptr, {}},
      {std::nullopt, "Timeline", {}},
  };
  for (const auto& c : cases) {
    // A null section is printed as "none", because streaming a null const char* is undefined
    // behaviour.
    EXPECT_EQ(workspaceBoardCrumbs(c.type, stored(c.section)), c.crumbs)
        << (c.type ? assetTypeName(*c.type).toStdString() : "none") << " / " << (c.section ? c.section : "none");
  }
}

// Most labels here are the type's name split into capitalized words, so powerSystem reads "Power
// System" and vfx reads "Vfx", not "VFX". A prop is the exception and reads "Item". The kind texts
// keep the enum's name in front of the value.
TEST(WorkspaceSection, TypeLabelsAndKindTexts) {
  const std::pair<AssetType, const char*> labels[] = {
      {AssetType::prop, "Item"},           {AssetType::powerSystem, "Power System"},
      {AssetType::character, "Character"}, {AssetType::soundEffect, "Sound Effect"},
      {AssetType::vfx, "Vfx"},             {AssetType::aiGeneration, "Ai Generation"},
  };
  for (const auto& [type, label] : labels) {
    EXPECT_EQ(workspaceTypeLabel(type), QString::fromUtf8(label)) << assetTypeName(type).toStdString();
  }
  EXPECT_EQ(workspaceKindText(K::worldbuilding), QStringLiteral("WorkspaceKind.worldbuilding"));
  EXPECT_EQ(workspaceKindText(K::asset), QStringLiteral("WorkspaceKind.asset"));
}

}  // namespace
}  // namespace zelk
