/*
 * Builds the poster of one era by giving the shared poster base a blueprint whose band and picture
 * panels are made by two factories. The same era id names the poster document, the highlighted
 * card and the row the picture is read from.
 */
#include "features/bible/presentation/timeline_poster_view.h"

#include "features/bible/presentation/timeline_era_band.h"
#include "features/bible/presentation/world_poster_blueprints.h"
#include "features/bible/presentation/world_poster_image_slot.h"
#include "features/bible/presentation/world_poster_images.h"

namespace zelk {

TimelinePosterView::TimelinePosterView(ProviderContainer& providers, const TimelineEraModel& era,
                                       std::vector<TimelineEraModel> eras, std::function<void(QString)> onEra,
                                       QWidget* parent)
    : WorldPosterView(providers, era.id, parent) {
  // Each call copies the eras and the callback into a new band, so the factory keeps its own. The
  // QPointer member turns null once the widget is deleted.
  const auto band = [this, eras = std::move(eras), selected = era.id, onEra = std::move(onEra)] {
    auto* strip = new TimelineEraBand(eras, selected, onEra);
    m_band = strip;
    return static_cast<QWidget*>(strip);
  };
  const auto image = [this] {
    const WorldPosterImageOperations images = WorldPosterImageOperations::era(this->providers());
    auto* slot = new WorldPosterImageSlot(this->providers(), this, QStringLiteral("era-image"),
                                          QStringLiteral("Era image"), documentId(), images.read, images.import);
    m_image = slot;
    return static_cast<QWidget*>(slot);
  };
  start(timelineBlueprint(band, image), era.name);
}

}  // namespace zelk
