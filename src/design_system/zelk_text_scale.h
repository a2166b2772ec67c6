#pragma once
// How much the user's setting enlarges text (1 = as designed), beside the
// theme in force. Layouts that must give way to large text read it; tests
// set it. Setting it emits ZelkThemeContext::themeChanged, so views that
// follow the theme lay themselves out again.
namespace zelk {

double zelkTextScale();
void setZelkTextScale(double scale);

}  // namespace zelk
