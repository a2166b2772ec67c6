/*
 * Turns byte counts, percentages, money and integers into display text, and provider availability
 * words into checked spellings and labels. Fixed and trimmed decimals end in one rounding helper,
 * so storage sizes and money treat halves alike. Nothing is kept between calls except constant
 * tables. Bad input either throws InvalidArgument or reads "unavailable", depending on the
 * function.
 */
#include "features/account/domain/account_center_formatting.h"

#include "features/connectors/domain/invalid_argument.h"
#include "features/connectors/domain/provider_display_name.h"

#include <QLocale>

#include <cmath>

namespace zelk {

namespace {

// The snap lifts a scaled value that lies a hair below a half: 12.4999999 becomes 12.5 and rounds
// to 13. A negative half moves down, so -2.5 gives -3.
double roundHalfAwayFromZero(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  double scaled = value * scale;
  // Beyond this the snap would lose whole units to the double's precision.
  if (std::abs(scaled) < 1e9) scaled = std::round(scaled * 1e6) / 1e6;
  return std::round(scaled) / scale;
}

// Two decimals at most: trailing zeros and a trailing point dropped.
QString trimmedDecimal(double value) {
  // The two fixed decimals guarantee a point that stops the zero loop: "100.00" shrinks to "100."
  // and then "100", never to "1".
  QString text = formatFixedDecimal(value, 2);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  return text;
}

QString trimmedUnits(std::int64_t bytes, std::int64_t unit) {
  const double value = static_cast<double>(bytes) / static_cast<double>(unit);
  double shown = roundHalfAwayFromZero(value, 2);
  // 999,999 bytes would round up to "1000 KB"; cut instead.
  if (shown >= static_cast<double>(unit)) shown = std::floor(value * 100) / 100;
  return trimmedDecimal(shown);
}

}  // namespace

QString formatFixedDecimal(double value, int decimals) {
  const double rounded = roundHalfAwayFromZero(value, decimals);
  QString text = QString::number(rounded, 'f', decimals);
  // -0.004 rounds to negative zero, which compares equal to 0, so a minus sign is dropped here.
  if (rounded == 0 && text.startsWith(QLatin1Char('-'))) text.remove(0, 1);
  return text;
}

QString AccountCenterLocalizationFormatting::storageUnits(std::int64_t bytes) {
  if (bytes < 0) return QStringLiteral("unavailable");
  if (bytes < 1000) return QString::number(bytes) + QStringLiteral(" B");
  struct Unit {
    std::int64_t size;
    const char* name;
  };
  static constexpr Unit kUnits[] = {
      {1'000'000'000'000, " TB"}, {1'000'000'000, " GB"}, {1'000'000, " MB"}, {1'000, " KB"}};
  // The first unit that fits wins, so they must run from largest to smallest: 2,048 bytes pass TB,
  // GB and MB and read "2.05 KB". Smaller counts than 1000 have already returned, so a unit is
  // always found.
  for (const Unit& unit : kUnits) {
    if (bytes >= unit.size) return trimmedUnits(bytes, unit.size) + QLatin1String(unit.name);
  }
  return {};
}

QString AccountCenterLocalizationFormatting::percentLabel(int percent) {
  if (percent < 0 || percent > 100) {
    throw InvalidArgument(QStringLiteral("percent"), QStringLiteral("A percentage label must be within 0..100."));
  }
  return QString::number(percent) + QLatin1Char('%');
}

int AccountCenterLocalizationFormatting::sharePercent(double part, std::int64_t total) {
  if (total < 1) throw InvalidArgument(QStringLiteral("total"), QStringLiteral("A share needs a positive total."));
  if (part < 0) throw InvalidArgument(QStringLiteral("part"), QStringLiteral("A share cannot be negative."));
  if (part > static_cast<double>(total)) {
    throw InvalidArgument(QStringLiteral("part"), QStringLiteral("A share cannot exceed the total it belongs to."));
  }
  const double ratio = part / static_cast<double>(total) * 100;
  // A NaN part slips past the comparisons above, which are false for it. It must be refused before
  // the cast, since converting NaN to int is undefined.
  if (!std::isfinite(ratio)) throw InvalidArgument(QStringLiteral("part"), QStringLiteral("Non-finite share."));
  return static_cast<int>(roundHalfAwayFromZero(ratio, 0));
}

QString AccountCenterLocalizationFormatting::formatMoney(double amount) {
  if (!std::isfinite(amount)) return QStringLiteral("unavailable");
  return formatFixedDecimal(amount, 2);
}

QString AccountCenterLocalizationFormatting::groupedInteger(std::int64_t value) {
  const bool negative = value < 0;
  QString digits = QString::number(value);
  // The sign is taken off the text because negating the value would overflow for the smallest
  // 64-bit integer.
  if (negative) digits.remove(0, 1);
  // Working from the right keeps the remaining positions valid after an insert: 1234567 gets
  // commas at 4 and then at 1. Stopping at 0 keeps 123 from becoming ",123".
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(','));
  return negative ? QLatin1Char('-') + digits : digits;
}

QString AccountCenterLocalizationFormatting::providerDisplayName(const QString& text) {
  // The qualifier picks the free function; without it the name would resolve to this method, which
  // would call itself forever.
  return zelk::providerDisplayName(text);
}

QString AccountCenterPerformanceResilience::normalizeAvailability(const QString& text) {
  static const QStringList kWords{QStringLiteral("unverified"),
                                  QStringLiteral("planned"),
                                  QStringLiteral("available"),
                                  QStringLiteral("unavailable"),
                                  QStringLiteral("unsupported_region"),
                                  QStringLiteral("degraded"),
                                  QStringLiteral("outage")};
  const QString word = text.trimmed().toLower();
  if (kWords.contains(word)) return word;
  if (word == QLatin1String("unsupportedregion")) return QStringLiteral("unsupported_region");
  throw InvalidArgument(QStringLiteral("availability"),
                        QStringLiteral("Unknown provider availability \"") + text + QStringLiteral("\"."));
}

QString AccountCenterPerformanceResilience::connectionLabel(const QString& availability) {
  // An unknown word throws here rather than falling through to "Not connected", which is left for
  // unverified, planned, unavailable and unsupported_region.
  const QString word = normalizeAvailability(availability);
  if (word == QLatin1String("available")) return QStringLiteral("Connected");
  if (word == QLatin1String("degraded")) return QStringLiteral("Connected, provider degraded");
  if (word == QLatin1String("outage")) return QStringLiteral("Not connected, provider outage");
  return QStringLiteral("Not connected");
}

QStringList AccountCenterPerformanceResilience::chartPalette(const QList<quint32>& colors, quint32 track,
                                                             const QList<double>& values) {
  QStringList signature;
  for (double value : values) {
    // The shortest round-trip form keeps unequal finite values apart, and the v, c and t prefixes
    // keep a value of 7 from matching a colour of 7.
    signature.append(QLatin1Char('v') + QString::number(value, 'g', QLocale::FloatingPointShortest));
  }
  for (quint32 color : colors) signature.append(QLatin1Char('c') + QString::number(color));
  signature.append(QLatin1Char('t') + QString::number(track));
  return signature;
}

}  // namespace zelk
