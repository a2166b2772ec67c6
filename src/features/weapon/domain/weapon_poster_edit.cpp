/*
 * Turns typed text into an edit holding either a value or an error, and turns stored numbers back
 * into text. Nothing is written here; the caller must look at error before using the rest.
 */
#include "features/weapon/domain/weapon_poster_edit.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace zelk {

WeaponPosterEdit weaponPosterEdit(WeaponPosterField field, const QString& text) {
  const QString trimmed = text.trimmed();
  WeaponPosterEdit edit;
  switch (field) {
    case WeaponPosterField::name:
      if (trimmed.isEmpty()) {
        edit.error = QStringLiteral("A name is required.");
      } else {
        edit.name = trimmed;
      }
      break;
    case WeaponPosterField::type: edit.weaponType = trimmed; break;
    case WeaponPosterField::conceptText: edit.description = trimmed; break;
    case WeaponPosterField::length: {
      if (trimmed.isEmpty()) {
        edit.clearLength = true;
        break;
      }
      // Finds the first digits anywhere in the text, with decimals only if digits follow the mark:
      // "about 70 cm" gives 70 with no unit conversion.
      static const QRegularExpression number(QStringLiteral("\\d+(?:[.,]\\d+)?"));
      const QRegularExpressionMatch match = number.match(trimmed);
      if (!match.hasMatch()) {
        edit.error = QStringLiteral("Length must be a number in mm.");
        break;
      }
      edit.lengthMm = match.captured(0).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
      break;
    }
  }
  return edit;
}

QString weaponNumberText(double value) {
  // Whole numbers take the 'f' format because 'g' may switch to an exponent for large ones:
  // 1000000 stays "1000000". For 712.5 the remainder is 0.5, so the second return applies.
  if (std::isfinite(value) && std::fmod(value, 1.0) == 0.0) return QString::number(value, 'f', 0);
  return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString formatWeaponLength(std::optional<double> lengthMm) {
  if (!lengthMm) return {};
  return weaponNumberText(*lengthMm) + QStringLiteral(" mm");
}

}  // namespace zelk
