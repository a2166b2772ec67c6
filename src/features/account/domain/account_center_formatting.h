#pragma once
// The account centre's number formats and its provider availability words.
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace zelk {

// `value` with exactly `decimals` decimals, halves rounded away from zero.
// A half is judged on the decimal the caller wrote, not on its nearest
// binary double: 0.125 reads "0.13" and 1.005 reads "1.01", although
// 1.005 × 100 is 100.4999… in binary. The scaled value is snapped to six
// decimals before rounding, which is far below any figure shown here. No
// sign is written for a result of zero.
QString formatFixedDecimal(double value, int decimals);

class AccountCenterLocalizationFormatting {
 public:
  // Decimal units (B, KB, MB, GB, TB) with at most two decimals; a
  // negative count reads "unavailable".
  static QString storageUnits(std::int64_t bytes);
  // 0..100 followed by "%"; anything else throws InvalidArgument.
  static QString percentLabel(int percent);
  // Whole percent of `part` in `total`, halves away from zero; a total
  // below 1, a negative part or one above the total throws.
  static int sharePercent(double part, std::int64_t total);
  // Two decimals, no currency sign; "unavailable" when not finite.
  static QString formatMoney(double amount);
  static QString groupedInteger(std::int64_t value);
  static QString providerDisplayName(const QString& text);
};

class AccountCenterPerformanceResilience {
 public:
  // One of "unverified", "planned", "available", "unavailable",
  // "unsupported_region", "degraded", "outage"; anything else throws
  // InvalidArgument naming `availability`.
  static QString normalizeAvailability(const QString& text);
  static QString connectionLabel(const QString& availability);
  // What a chart painter compares to decide whether to repaint.
  static QStringList chartPalette(const QList<quint32>& colors, quint32 track, const QList<double>& values);
};

}  // namespace zelk
