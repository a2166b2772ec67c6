#include "design_system/zelk_scrim.h"

#include "design_system/zelk_palette.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace zelk {

namespace {

// sRGB to linear light over [0, 1] in fine steps: a veil's blend lands
// between the 8-bit levels, and the search below evaluates it many times.
constexpr int kSteps = 4096;

const std::array<float, kSteps + 1>& linearTable() {
  static const std::array<float, kSteps + 1> table = [] {
    std::array<float, kSteps + 1> out{};
    for (int i = 0; i <= kSteps; ++i) {
      const double c = static_cast<double>(i) / kSteps;
      out[static_cast<std::size_t>(i)] =
          static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return out;
  }();
  return table;
}

float linear(float channel) {
  const float at = std::clamp(channel, 0.0f, 1.0f) * kSteps;
  const int low = static_cast<int>(at);
  const auto& table = linearTable();
  if (low >= kSteps) return table[kSteps];
  const float t = at - static_cast<float>(low);
  return table[static_cast<std::size_t>(low)] * (1 - t) + table[static_cast<std::size_t>(low) + 1] * t;
}

}  // namespace

double scrimOpacityFor(const QImage& under, const QColor& ink, const QColor& scrim, double ratio) {
  if (under.isNull()) return 0;
  if (contrastRatio(ink, scrim) < ratio) return 1;
  // Each colour once: pictures repeat colours, flat areas most of all.
  std::vector<QRgb> colours;
  const QImage pixels = under.convertToFormat(QImage::Format_RGB32);
  colours.reserve(static_cast<std::size_t>(pixels.width()) * static_cast<std::size_t>(pixels.height()));
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    colours.insert(colours.end(), line, line + pixels.width());
  }
  std::sort(colours.begin(), colours.end());
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());

  const double inkLight = 0.2126 * linear(static_cast<float>(ink.redF())) +
                          0.7152 * linear(static_cast<float>(ink.greenF())) +
                          0.0722 * linear(static_cast<float>(ink.blueF()));
  const float sr = static_cast<float>(scrim.redF());
  const float sg = static_cast<float>(scrim.greenF());
  const float sb = static_cast<float>(scrim.blueF());
  const auto reads = [&](double opacity) {
    const auto a = static_cast<float>(opacity);
    for (const QRgb colour : colours) {
      const float r = sr * a + (static_cast<float>(qRed(colour)) / 255.0f) * (1 - a);
      const float g = sg * a + (static_cast<float>(qGreen(colour)) / 255.0f) * (1 - a);
      const float b = sb * a + (static_cast<float>(qBlue(colour)) / 255.0f) * (1 - a);
      const double ground = 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
      const double contrast = (std::max(ground, inkLight) + 0.05) / (std::min(ground, inkLight) + 0.05);
      if (contrast < ratio) return false;
    }
    return true;
  };
  if (reads(0)) return 0;
  // The blend moves every pixel towards the scrim colour, which reads: the
  // least opacity that reads is found by halving.
  double low = 0;
  double high = 1;
  for (int i = 0; i < 14; ++i) {
    const double middle = (low + high) / 2;
    (reads(middle) ? high : low) = middle;
  }
  return high;
}

}  // namespace zelk
