#pragma once
// A creature and its satellite rows as the workspaces read them. The
// category is decoded by exact name; any other text reads as unknown.
#include "database/project/enums/production_enums.h"

#include <QString>

#include <optional>

namespace zelk {

struct CreatureModel {
  QString assetId;
  QString projectId;
  QString name;
  CreatureCategory category = CreatureCategory::unknown;
  QString description;
  QString behavior;
  QString origin;

  bool operator==(const CreatureModel&) const = default;
};

struct CreatureModeModel {
  QString id;
  QString name;
  QString description;
  bool defaultMode = false;

  bool operator==(const CreatureModeModel&) const = default;
};

struct CreatureAbilityModel {
  QString id;
  QString name;
  QString description;

  bool operator==(const CreatureAbilityModel&) const = default;
};

struct CreaturePhysicalProfile {
  std::optional<double> heightCm;
  std::optional<double> lengthCm;
  std::optional<double> weightKg;
  QString bodyStructure;
  QString distinguishingFeatures;

  bool operator==(const CreaturePhysicalProfile&) const = default;
};

}  // namespace zelk
