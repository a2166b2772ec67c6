/*
 * Gives each comparison mode two texts: a label to show and a qualified name to identify it.
 */
#include "features/references/domain/image_comparison_mode.h"

namespace zelk {

QString comparisonModeLabel(ImageComparisonMode mode) {
  switch (mode) {
    case ImageComparisonMode::sideBySide:
      return QStringLiteral("Side by Side");
    case ImageComparisonMode::overlay:
      return QStringLiteral("Overlay");
    case ImageComparisonMode::swipe:
      return QStringLiteral("Swipe");
  }
  // Reached only by a value outside the enum. Without a default case, a compiler can warn when a
  // new mode is not handled here.
  return {};
}

QString toQualifiedText(ImageComparisonMode mode) {
  switch (mode) {
    case ImageComparisonMode::sideBySide:
      return QStringLiteral("ImageComparisonMode.sideBySide");
    case ImageComparisonMode::overlay:
      return QStringLiteral("ImageComparisonMode.overlay");
    case ImageComparisonMode::swipe:
      return QStringLiteral("ImageComparisonMode.swipe");
  }
  return {};
}

}  // namespace zelk
