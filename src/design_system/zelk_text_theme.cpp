#include "design_system/zelk_text_theme.h"

namespace zelk {

QFont ZelkTextStyle::font(const QFont& base) const {
  QFont result = base;
  result.setPixelSize(size);
  result.setWeight(static_cast<QFont::Weight>(weight));
  result.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  return result;
}

QString name(ZelkTextRole role) {
  switch (role) {
    case ZelkTextRole::displayLarge: return QStringLiteral("displayLarge");
    case ZelkTextRole::displayMedium: return QStringLiteral("displayMedium");
    case ZelkTextRole::displaySmall: return QStringLiteral("displaySmall");
    case ZelkTextRole::headlineLarge: return QStringLiteral("headlineLarge");
    case ZelkTextRole::headlineMedium: return QStringLiteral("headlineMedium");
    case ZelkTextRole::headlineSmall: return QStringLiteral("headlineSmall");
    case ZelkTextRole::titleLarge: return QStringLiteral("titleLarge");
    case ZelkTextRole::titleMedium: return QStringLiteral("titleMedium");
    case ZelkTextRole::titleSmall: return QStringLiteral("titleSmall");
    case ZelkTextRole::bodyLarge: return QStringLiteral("bodyLarge");
    case ZelkTextRole::bodyMedium: return QStringLiteral("bodyMedium");
    case ZelkTextRole::bodySmall: return QStringLiteral("bodySmall");
    case ZelkTextRole::labelLarge: return QStringLiteral("labelLarge");
    case ZelkTextRole::labelMedium: return QStringLiteral("labelMedium");
    case ZelkTextRole::labelSmall: return QStringLiteral("labelSmall");
  }
  return {};
}

}  // namespace zelk
