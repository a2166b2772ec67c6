/*
 * Tells web addresses from file paths by prefix alone.
 */
#include "features/references/domain/image_location.h"

namespace zelk {

bool isWebAddress(const QString& location) {
  // Nothing is trimmed, so a leading space gives false.
  return location.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
         location.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

}  // namespace zelk
