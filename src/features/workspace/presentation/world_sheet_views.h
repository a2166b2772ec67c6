#pragma once
// The poster sheets the worldbuilding workspace opens for a faction, an era
// or a lore entry. The poster views belong to the bible feature; until they
// land, `worldSheetViewsProvider` gives plain sheets that show what the
// poster would be about.
#include "core/state/provider.h"
#include "features/workspace/domain/world_models.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace zelk {

struct WorldSheetViews {
  std::function<QWidget*(const QString& factionId, const QString& name)> faction;
  std::function<QWidget*(const LoreEntityRef& entry)> lore;
  // `onEra` takes the id of another era chosen in the sheet.
  std::function<QWidget*(const TimelineEraModel& era, const std::vector<TimelineEraModel>& eras,
                         std::function<void(QString)> onEra)>
      timeline;
};

WorldSheetViews plainWorldSheetViews();

inline const Provider<WorldSheetViews> worldSheetViewsProvider{"worldSheetViewsProvider",
                                                                [](Ref) { return plainWorldSheetViews(); }};

}  // namespace zelk
