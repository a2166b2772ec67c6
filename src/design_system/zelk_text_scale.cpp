#include "design_system/zelk_text_scale.h"

#include "design_system/zelk_theme_context.h"

namespace zelk {

namespace {
double g_textScale = 1.0;
}  // namespace

double zelkTextScale() { return g_textScale; }

void setZelkTextScale(double scale) {
  if (scale == g_textScale) return;
  g_textScale = scale;
  Q_EMIT ZelkThemeContext::instance().themeChanged();
}

}  // namespace zelk
