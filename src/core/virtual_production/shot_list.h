/*
 * Keeps shots in the order they are added and sums their lengths.
 */
#pragma once
#include "core/virtual_production/shot.h"

#include <vector>

namespace zelk::virtual_production {

class ShotList {
 public:
  void add(Shot shot) { m_shots.push_back(std::move(shot)); }
  const std::vector<Shot>& shots() const { return m_shots; }
  // Start times play no part, so gaps and overlaps leave the sum unchanged; an empty list gives 0.
  double totalDuration() const {
    double total = 0.0;
    for (const Shot& shot : m_shots) total += shot.durationSeconds;
    return total;
  }

 private:
  std::vector<Shot> m_shots;
};

// The built-in sample shot list; built on first read.
class DemoVirtualProduction {
 public:
  static const ShotList& shotList();
};

}  // namespace zelk::virtual_production
