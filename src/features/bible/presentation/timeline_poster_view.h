#pragma once
// The poster of one timeline era: the band of all eras (which switches to
// another era through the callback), the events, the era's own picture
// (`timeline_eras.image_path`) and the era's identity, legend and figures.
#include "features/bible/domain/bible_models.h"
#include "features/bible/presentation/timeline_era_band.h"
#include "features/bible/presentation/world_poster_image_slot.h"
#include "features/bible/presentation/world_poster_view.h"

#include <QPointer>

#include <functional>
#include <vector>

namespace zelk {

class TimelinePosterView final : public WorldPosterView {
  Q_OBJECT

 public:
  TimelinePosterView(ProviderContainer& providers, const TimelineEraModel& era, std::vector<TimelineEraModel> eras,
                     std::function<void(QString)> onEra, QWidget* parent = nullptr);

  WorldPosterImageSlot* eraImage() const { return m_image; }
  TimelineEraBand* band() const { return m_band; }

 private:
  QPointer<WorldPosterImageSlot> m_image;
  QPointer<TimelineEraBand> m_band;
};

}  // namespace zelk
