#pragma once
// Everything the creature workspace shows, read together.
#include "features/creatures/domain/creature_model.h"

#include <vector>

namespace zelk {

struct CreatureWorkspaceRecord {
  std::optional<CreatureModel> creature;
  std::optional<CreaturePhysicalProfile> physicalProfile;
  std::vector<CreatureAbilityModel> abilities;
  std::vector<CreatureModeModel> modes;

  bool operator==(const CreatureWorkspaceRecord&) const = default;
};

}  // namespace zelk
