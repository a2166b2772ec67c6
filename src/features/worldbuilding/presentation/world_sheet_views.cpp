/*
 * Fills a set of factory functions, one each for the faction, lore and timeline sheets, with ones
 * that build the bible feature's poster views. Each call makes a new view and passes it no parent,
 * so placing and owning the widget is left to the caller.
 */
#include "features/worldbuilding/presentation/world_sheet_views.h"

#include "features/bible/presentation/faction_poster_view.h"
#include "features/bible/presentation/lore_poster_view.h"
#include "features/bible/presentation/timeline_poster_view.h"

namespace zelk {

WorldSheetViews worldPosterSheetViews() {
  WorldSheetViews views;
  views.faction = [](ProviderContainer& providers, const QString& factionId, const QString& name) -> QWidget* {
    return new FactionPosterView(providers, factionId, name);
  };
  views.lore = [](ProviderContainer& providers, const LoreEntityRef& entry) -> QWidget* {
    return new LorePosterView(providers, entry.id, entry.name, entry.summary);
  };
  views.timeline = [](ProviderContainer& providers, const TimelineEraModel& era,
                      const std::vector<TimelineEraModel>& eras, std::function<void(QString)> onEra) -> QWidget* {
    return new TimelinePosterView(providers, era, eras, std::move(onEra));
  };
  return views;
}

}  // namespace zelk
