/*
 * Maps alternative section labels to one canonical label per workspace kind by a linear search of
 * a fixed table; a label without an entry passes through.
 */
#include "features/workspace_contract/domain/canonical_workspace_section.h"

#include <QHash>

namespace zelk {

namespace {

struct Alias {
  WorkspaceKind kind;
  const char* label;
  const char* canonical;
};

// The lookup is a single step, so a canonical label must not itself be an alias of the same kind.
// "Appearance" of a character gives "Wardrobe" directly.
constexpr Alias kAliases[] = {
    {WorkspaceKind::novel, "Outline", "Planning"},
    {WorkspaceKind::character, "Profile", "Overview"},
    {WorkspaceKind::character, "Identity", "Overview"},
    {WorkspaceKind::character, "Overview Character", "Overview"},
    {WorkspaceKind::character, "Appearance", "Wardrobe"},
    {WorkspaceKind::character, "Appearance & Gear", "Wardrobe"},
    {WorkspaceKind::character, "Weapon", "Weapons"},
    {WorkspaceKind::character, "Expressions", "Expressions Library"},
    {WorkspaceKind::character, "Relationships", "Relations"},
    {WorkspaceKind::character, "Companions & Carry", "Relations"},
    {WorkspaceKind::worldbuilding, "Locations", "Location"},
    {WorkspaceKind::worldbuilding, "Factions", "Faction"},
    {WorkspaceKind::asset, "Reference", "References"},
    {WorkspaceKind::asset, "Reference Files", "References"},
    {WorkspaceKind::asset, "Variant", "Variants"},
};

}  // namespace

QString canonicalWorkspaceSection(WorkspaceKind kind, const QString& label) {
  for (const Alias& alias : kAliases) {
    // The kind has to match too: "Profile" becomes "Overview" for a character but stays "Profile"
    // for a novel.
    if (alias.kind == kind && label == QLatin1String(alias.label)) return QString::fromUtf8(alias.canonical);
  }
  return label;
}

}  // namespace zelk
