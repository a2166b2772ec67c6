#pragma once
// A prop as the explorer and the workspaces read it.
#include <QString>

namespace zelk {

struct PropModel {
  QString assetId;
  QString projectId;
  QString name;
  QString description;

  bool operator==(const PropModel&) const = default;
};

}  // namespace zelk
