/*
 * Turns the stored text into a usable scale factor, falling back to 1.
 */
#include "core/platform/text_scale.h"

#include <cmath>

namespace zelk {

double textScaleFactorFrom(const Preferences* preferences) {
  if (preferences == nullptr) return 1;
  const std::optional<QString> stored = preferences->getString(kTextScaleFactorKey);
  if (!stored) return 1;
  bool ok = false;
  const double factor = stored->trimmed().toDouble(&ok);
  return ok && std::isfinite(factor) && factor > 0 ? factor : 1;
}

}  // namespace zelk
