/*
 * Formats numbers and dates for the inspectors without using the user's locale.
 */
#include "features/inspector/domain/inspector_format.h"

#include <QLocale>

#include <cmath>

namespace zelk {

QString decimalText(double value) {
  // Below 1e15 a whole double converts to qint64 exactly. NaN, infinities and larger values take
  // the general form instead.
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
    return QString::number(static_cast<qint64>(value)) + QStringLiteral(".0");
  }
  // The shortest text that reads back as the same number.
  return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString weaponLengthText(const std::optional<double>& lengthMm) {
  return lengthMm ? decimalText(*lengthMm) + QStringLiteral(" mm") : kMissingValue;
}

QString characterHeightLabel(const std::optional<double>& heightCm) {
  if (!heightCm) return {};
  const double value = *heightCm;
  // Tested here again because decimalText would add ".0": 180 gives "180 cm", while 180.5 falls
  // through to "180.5 cm".
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
    return QString::number(static_cast<qint64>(value)) + QStringLiteral(" cm");
  }
  return decimalText(value) + QStringLiteral(" cm");
}

QString inspectorDateLabel(const std::optional<DateTime>& time) {
  if (!time) return {};
  // The ISO form starts with YYYY-MM-DD, which is ten characters.
  return time->toIso8601String().left(10);
}

}  // namespace zelk
