#pragma once
// One `environments` row as the workspaces read it, column for column.
#include <QString>

namespace zelk {

struct EnvironmentModel {
  QString assetId;
  QString projectId;
  QString name;
  QString environmentType;
  QString description;
  QString location;
  QString architecture;
  QString terrain;
  QString notes;

  bool operator==(const EnvironmentModel&) const = default;
};

}  // namespace zelk
