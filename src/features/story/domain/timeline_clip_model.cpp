#include "features/story/domain/timeline_clip_model.h"

#include <cmath>

namespace zelk {

double snapSeconds(double value) { return std::round(value / 0.1) * 0.1; }

}  // namespace zelk
