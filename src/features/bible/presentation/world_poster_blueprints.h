#pragma once
// The three worldbuilding posters as data: panel rectangles, titles and
// blocks on the 1536 × 1024 design, drawn by BlueprintPoster. The faction
// and era posters take their live panels (the row pictures and the era
// band) as views made on demand.
#include "features/poster/presentation/poster_blueprint.h"

#include <functional>

class QWidget;

namespace zelk {

const PosterBlueprint& lorePosterBlueprint();
PosterBlueprint factionBlueprint(std::function<QWidget*()> banner);
PosterBlueprint timelineBlueprint(std::function<QWidget*()> eraBand, std::function<QWidget*()> eraImage);

}  // namespace zelk
