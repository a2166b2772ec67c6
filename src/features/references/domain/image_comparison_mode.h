#pragma once
#include <QString>

#include <array>

namespace zelk {

enum class ImageComparisonMode { sideBySide, overlay, swipe };
inline constexpr std::array kImageComparisonModes = {ImageComparisonMode::sideBySide, ImageComparisonMode::overlay,
                                                     ImageComparisonMode::swipe};

// "Side by Side", "Overlay", "Swipe".
QString comparisonModeLabel(ImageComparisonMode mode);
// "ImageComparisonMode." and the value's name.
QString toQualifiedText(ImageComparisonMode mode);

}  // namespace zelk
