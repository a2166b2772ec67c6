/*
 * Fills a fixed registry of one world, one region and two zones on the first call; later calls
 * return a reference to the same const object, which lives until the program exits.
 */
#include "core/metaverse/world_registry.h"

namespace zelk::metaverse {

const WorldRegistry& DemoMetaverse::registry() {
  static const WorldRegistry kRegistry = [] {
    WorldRegistry registry;
    registry.registerWorld({QStringLiteral("w1"), QStringLiteral("Zelk Cube"), QStringLiteral("The creative universe")});
    registry.registerRegion({QStringLiteral("r1"), QStringLiteral("The North")});
    registry.registerZone({QStringLiteral("z1"), QStringLiteral("Frozen Pole"), 0.0});
    registry.registerZone({QStringLiteral("z2"), QStringLiteral("Volcanic Sea"), 10.0});
    return registry;
  }();
  return kRegistry;
}

}  // namespace zelk::metaverse
