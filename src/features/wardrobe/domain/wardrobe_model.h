#pragma once
// One `wardrobes` row as the workspaces read it, column for column.
#include <QString>

namespace zelk {

struct WardrobeModel {
  QString assetId;
  QString projectId;
  QString name;
  QString category;
  QString description;
  QString primaryMaterial;
  QString fabric;
  QString fit;
  QString style;
  QString notes;

  bool operator==(const WardrobeModel&) const = default;
};

}  // namespace zelk
