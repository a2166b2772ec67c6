#pragma once
// A panel layout saved under a name (trimmed, never empty) within one
// project; the name is its only identity.
#include "features/workspace_contract/domain/panel_layout.h"

#include <QString>

namespace zelk {

struct LayoutPreset {
  QString name;
  PanelLayout layout;

  friend bool operator==(const LayoutPreset&, const LayoutPreset&) = default;
};

}  // namespace zelk
