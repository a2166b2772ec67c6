#pragma once
// The overview poster's page: ten panels on a canvas of 1536 by 1024, the
// live ones (cast, cover, factions, progress, eras) made by the callers.
#include "features/poster/presentation/poster_blueprint.h"

namespace zelk {

struct OverviewLiveParts {
  std::function<QWidget*()> castRow;
  std::function<QWidget*()> coverSlot;
  std::function<QWidget*()> factionRow;
  std::function<QWidget*()> progressRow;
  std::function<QWidget*()> eraLine;
};

PosterBlueprint projectOverviewBlueprint(const OverviewLiveParts& parts);

}  // namespace zelk
