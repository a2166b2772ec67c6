#pragma once
// How the inspectors write numbers and times.
#include "core/time/date_time.h"

#include <QString>

#include <optional>

namespace zelk {

// The text that stands for a missing value.
inline const QString kMissingValue = QStringLiteral("—");

// A real number in its usual decimal form, which keeps one decimal for a
// whole number: 850 is "850.0", 180.5 is "180.5".
QString decimalText(double value);
// "850.0 mm", or "—" without a length.
QString weaponLengthText(const std::optional<double>& lengthMm);
// "" without a height; "180 cm" for a whole number, "180.5 cm" otherwise.
QString characterHeightLabel(const std::optional<double>& heightCm);
// The year, month and day of the value as stored ("2025-03-07"), or "".
QString inspectorDateLabel(const std::optional<DateTime>& time);

}  // namespace zelk
