#pragma once
// The poster sheets the worldbuilding workspace opens for a faction, an era
// or a lore entry: by default the bible's lore, faction and era posters.
#include "core/state/provider.h"
#include "features/worldbuilding/domain/world_models.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace zelk {

class ProviderContainer;

struct WorldSheetViews {
  std::function<QWidget*(ProviderContainer& providers, const QString& factionId, const QString& name)> faction;
  std::function<QWidget*(ProviderContainer& providers, const LoreEntityRef& entry)> lore;
  // `onEra` takes the id of another era chosen in the sheet.
  std::function<QWidget*(ProviderContainer& providers, const TimelineEraModel& era,
                         const std::vector<TimelineEraModel>& eras, std::function<void(QString)> onEra)>
      timeline;
};

WorldSheetViews worldPosterSheetViews();

inline const Provider<WorldSheetViews> worldSheetViewsProvider{"worldSheetViewsProvider",
                                                                [](Ref) { return worldPosterSheetViews(); }};

}  // namespace zelk
