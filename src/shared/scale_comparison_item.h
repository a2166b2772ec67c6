/*
 * One bar's label and its height in centimetres.
 */
#pragma once
#include <QString>

namespace zelk {

struct ScaleComparisonItem {
  QString label;
  double heightCm = 0;
};

}  // namespace zelk
