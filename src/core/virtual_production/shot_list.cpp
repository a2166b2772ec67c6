/*
 * Builds the sample list once, with three shots that run end to end: 0 to 5, 5 to 13 and 13 to 20
 * seconds, so totalDuration() gives 20.
 */
#include "core/virtual_production/shot_list.h"

namespace zelk::virtual_production {

const ShotList& DemoVirtualProduction::shotList() {
  static const ShotList kShots = [] {
    ShotList list;
    list.add({QStringLiteral("s1"), QStringLiteral("opening"), 0.0, 5.0, QStringLiteral("cam1")});
    list.add({QStringLiteral("s2"), QStringLiteral("conflict"), 5.0, 8.0, QStringLiteral("cam2")});
    list.add({QStringLiteral("s3"), QStringLiteral("resolution"), 13.0, 7.0, QStringLiteral("cam1")});
    return list;
  }();
  return kShots;
}

}  // namespace zelk::virtual_production
