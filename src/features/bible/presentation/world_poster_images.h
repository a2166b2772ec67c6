#pragma once
// The read and import operations of the faction banner and the era picture
// slots, over the open session.
#include "features/bible/presentation/world_poster_image_slot.h"

namespace zelk {

struct WorldPosterImageOperations {
  WorldPosterImageSlot::Read read;
  WorldPosterImageSlot::Import import;

  // Imports are stamped by `projectClockProvider`.
  static WorldPosterImageOperations faction(ProviderContainer& providers);
  static WorldPosterImageOperations era(ProviderContainer& providers);
};

}  // namespace zelk
