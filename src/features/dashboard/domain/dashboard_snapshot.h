#pragma once
// The five counts of the open project that the statistics card shows.
#include <cstdint>

namespace zelk {

struct DashboardSnapshot {
  std::int64_t characters = 0;
  std::int64_t wardrobes = 0;
  std::int64_t weapons = 0;
  std::int64_t environments = 0;
  std::int64_t assets = 0;

  bool operator==(const DashboardSnapshot&) const = default;
};

}  // namespace zelk
