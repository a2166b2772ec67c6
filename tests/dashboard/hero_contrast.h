#pragma once
// How the dashboard hero's lines read: each line's colour against every pixel
// under it, from the hero's frame grabbed with its text hidden.
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace zelk::testing {

// Each line's key with its lowest contrast; empty while `root` holds no hero.
inline std::vector<std::pair<QString, double>> heroLineContrasts(QWidget* root) {
  auto* frame = root->findChild<QWidget*>(QStringLiteral("dashboard-cinematic-hero"));
  if (frame == nullptr) return {};
  auto* text = frame->findChild<QWidget*>(QStringLiteral("dashboard-cinematic-hero-overlay"));
  if (text == nullptr) return {};
  const ZelkPalette& palette = ZelkThemeContext::palette();
  const std::vector<std::pair<QString, QColor>> inks{{QStringLiteral("dashboard-hero-eyebrow"), accentText(palette)},
                                                     {QStringLiteral("dashboard-hero-title"), palette.textPrimary},
                                                     {QStringLiteral("dashboard-hero-description"),
                                                      palette.textSecondary}};
  text->hide();
  const QImage ground = frame->grab().toImage();
  text->show();
  const qreal ratio = ground.devicePixelRatio();
  std::vector<std::pair<QString, double>> out;
  for (const auto& [key, ink] : inks) {
    auto* line = text->findChild<QWidget*>(key);
    if (line == nullptr) continue;
    const QRect at = QRect(line->mapTo(frame, QPoint(0, 0)) * ratio, line->size() * ratio) & ground.rect();
    double lowest = 21;
    for (int y = at.top(); y <= at.bottom(); ++y) {
      for (int x = at.left(); x <= at.right(); ++x) {
        lowest = std::min(lowest, contrastRatio(ink, ground.pixelColor(x, y)));
      }
    }
    out.emplace_back(key, lowest);
  }
  return out;
}

}  // namespace zelk::testing
