#pragma once
#include <QString>

#include <vector>

namespace zelk::metaverse {

struct MetaverseWorld {
  QString id;
  QString name;
  QString description;
};

struct WorldRegion {
  QString id;
  QString name;
};

struct WorldZone {
  QString id;
  QString name;
  double level = 0.0;
};

// Worlds, regions and zones by id, in the order their ids were first
// registered; registering an id again replaces the item in place.
class WorldRegistry {
 public:
  const MetaverseWorld& registerWorld(MetaverseWorld world) { return put(m_worlds, std::move(world)); }
  const WorldRegion& registerRegion(WorldRegion region) { return put(m_regions, std::move(region)); }
  const WorldZone& registerZone(WorldZone zone) { return put(m_zones, std::move(zone)); }

  const std::vector<MetaverseWorld>& worlds() const { return m_worlds; }
  const std::vector<WorldRegion>& regions() const { return m_regions; }
  const std::vector<WorldZone>& zones() const { return m_zones; }
  int zoneCount() const { return int(m_zones.size()); }

 private:
  template <class T>
  static const T& put(std::vector<T>& items, T item) {
    for (T& existing : items) {
      if (existing.id == item.id) return existing = std::move(item);
    }
    return items.emplace_back(std::move(item));
  }

  std::vector<MetaverseWorld> m_worlds;
  std::vector<WorldRegion> m_regions;
  std::vector<WorldZone> m_zones;
};

// The built-in sample registry; built on first read.
class DemoMetaverse {
 public:
  static const WorldRegistry& registry();
};

}  // namespace zelk::metaverse
