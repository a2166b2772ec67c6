#pragma once
// How the centre workspace presents an asset type: its kind, title, icon
// and section tabs. The rows are fixed; nothing makes one at run time.
#include "core/domain/asset_type.h"
#include "features/workspace_contract/domain/workspace_section_state.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zelk {

struct WorkspacePresentation {
  WorkspaceKind kind;
  QString title;
  // A Material Icons name.
  QString icon;
  // Never empty.
  QStringList sections;

  // None (nothing selected) presents as the novel workspace.
  static const WorkspacePresentation& forAssetType(std::optional<AssetType> type);
  // The asset-kind row of wardrobe, weapon, armor, accessory or prop; the
  // generic asset workspace for any other type.
  static const WorkspacePresentation& supportingAsset(AssetType type);

  // The stored section of this kind when this presentation has it (or, for
  // the novel, names a document-menu entry); else the first section. The
  // stored label itself stays as it is.
  QString activeSection(const WorkspaceSectionState& state) const;
};

}  // namespace zelk
