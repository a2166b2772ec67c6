/*
 * Turns calendar fields, text and the system clock into microsecond instants, and instants back
 * into fields and text. On the way in, fields become a day count and then wall-clock microseconds,
 * and a local value has its zone offset subtracted. On the way out, fields() adds the offset again
 * and splits the sum by floored division. Parsing and formatting both rest on these two paths, so
 * daysFromCivil and civilFromDays must stay exact inverses.
 */
#include "core/time/date_time.h"

#include "core/errors.h"
#include "core/time/clock.h"

#include <QRegularExpression>

#include <chrono>
#include <ctime>

namespace zelk {

namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;

// C++ division truncates toward zero, so the quotient drops by one when the signs differ and a
// remainder is left: -1 by 1000 gives -1, not 0. Values before 1970 depend on this.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

std::int64_t floorMod(std::int64_t a, std::int64_t b) { return a - floorDiv(a, b) * b; }

// Days since 1970-01-01 of a proleptic Gregorian date (month may overflow).
std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
  // Month 13 carries one year and becomes 1; month 0 borrows one and becomes 12.
  y += floorDiv(m - 1, 12);
  m = floorMod(m - 1, 12) + 1;
  // Years are counted from March here, so January and February belong to the year before and a
  // leap day falls at the year's end.
  y -= m <= 2;
  const std::int64_t era = floorDiv(y, 400);
  const std::int64_t yoe = y - era * 400;
  // 1 March gives 0 and 1 January gives 306. The day is simply added, so a day past the month's
  // end runs on into the next month.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days. 1970-01-01 gives 4 * 146097 + 135080 = 719468 before the
  // subtraction, hence day 0.
  return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = floorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  // Leap days are taken out before dividing by 365, or the last day of a leap cycle would spill
  // into the next year: day 146096 of an era gives 145999 / 365 = 399, not 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = yoe + era * 400;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February go back to the calendar year that follows their March-based year.
  year = static_cast<int>(y + (month <= 2));
}

std::int64_t fieldsToUtcMicros(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                               std::int64_t minute, std::int64_t second, std::int64_t millisecond,
                               std::int64_t microsecond) {
  const std::int64_t days = daysFromCivil(year, month, day);
  // Nothing is range-checked: hour 24 just adds 86,400 seconds and so lands on the next day.
  const std::int64_t seconds = days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
  return seconds * kMicrosPerSecond + millisecond * 1000 + microsecond;
}

// Reads wall-clock microseconds as local time: the offset is taken at the
// guessed instant and checked once more, which settles daylight-saving edges.
std::int64_t localWallToMicros(std::int64_t wallMicros) {
  const std::int64_t wallSeconds = floorDiv(wallMicros, kMicrosPerSecond);
  std::int64_t offset = localUtcOffsetSeconds(wallSeconds);
  // Example: a zone goes from UTC-5 to UTC-4 at 07:00 UTC. Wall time 03:30 first gets -5 h, which
  // points to 08:30 UTC, where the offset is -4 h; the second offset wins and the result is 07:30
  // UTC.
  const std::int64_t adjusted = localUtcOffsetSeconds(wallSeconds - offset);
  if (adjusted != offset) offset = adjusted;
  return wallMicros - offset * kMicrosPerSecond;
}

QString pad(std::int64_t value, int width) {
  return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

QString formatYear(int year) {
  // Year -5 becomes "-0005" and 12345 becomes "+012345". The sign is written separately so that it
  // does not use up one of the padded digits.
  if (year >= -9999 && year <= 9999) {
    return year < 0 ? QStringLiteral("-") + pad(-year, 4) : pad(year, 4);
  }
  return (year < 0 ? QStringLiteral("-") : QStringLiteral("+")) + pad(std::abs(year), 6);
}

}  // namespace

std::int64_t localUtcOffsetSeconds(std::int64_t secondsSinceEpoch) {
  const std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
  std::tm local{};
  // A time the C library cannot convert is treated as having no offset, so it reads as UTC.
  if (::localtime_r(&t, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

DateTime DateTime::fromMicrosecondsSinceEpoch(std::int64_t microseconds, bool utc) { return {microseconds, utc}; }

DateTime DateTime::fromMillisecondsSinceEpoch(std::int64_t milliseconds, bool utc) {
  return {milliseconds * 1000, utc};
}

DateTime DateTime::fromSecondsSinceEpoch(std::int64_t seconds, bool utc) {
  return {seconds * kMicrosPerSecond, utc};
}

DateTime DateTime::utcFromFields(int year, int month, int day, int hour, int minute, int second, int millisecond,
                                 int microsecond) {
  return {fieldsToUtcMicros(year, month, day, hour, minute, second, millisecond, microsecond), true};
}

DateTime DateTime::localFromFields(int year, int month, int day, int hour, int minute, int second,
                                   int millisecond, int microsecond) {
  const std::int64_t wall = fieldsToUtcMicros(year, month, day, hour, minute, second, millisecond, microsecond);
  return {localWallToMicros(wall), false};
}

std::int64_t DateTime::millisecondsSinceEpoch() const { return floorDiv(m_microseconds, 1000); }

std::int64_t DateTime::secondsSinceEpoch() const { return floorDiv(m_microseconds, kMicrosPerSecond); }

DateTime::Fields DateTime::fields() const {
  std::int64_t micros = m_microseconds;
  if (!m_utc) micros += localUtcOffsetSeconds(floorDiv(m_microseconds, kMicrosPerSecond)) * kMicrosPerSecond;
  // Flooring keeps the time within the day non-negative, so plain / and % work below: -1
  // microsecond is day -1 with 86,399,999,999 microseconds, shown as 1969-12-31 23:59:59.999999 in
  // UTC.
  const std::int64_t days = floorDiv(micros, kSecondsPerDay * kMicrosPerSecond);
  const std::int64_t inDay = micros - days * kSecondsPerDay * kMicrosPerSecond;
  Fields f{};
  civilFromDays(days, f.year, f.month, f.day);
  const std::int64_t secondOfDay = inDay / kMicrosPerSecond;
  f.hour = static_cast<int>(secondOfDay / 3600);
  f.minute = static_cast<int>((secondOfDay / 60) % 60);
  f.second = static_cast<int>(secondOfDay % 60);
  const std::int64_t subSecond = inDay % kMicrosPerSecond;
  f.millisecond = static_cast<int>(subSecond / 1000);
  f.microsecond = static_cast<int>(subSecond % 1000);
  return f;
}

QString DateTime::format(QChar separator) const {
  const Fields f = fields();
  QString text = formatYear(f.year) + QLatin1Char('-') + pad(f.month, 2) + QLatin1Char('-') + pad(f.day, 2) +
                 separator + pad(f.hour, 2) + QLatin1Char(':') + pad(f.minute, 2) + QLatin1Char(':') +
                 pad(f.second, 2) + QLatin1Char('.') + pad(f.millisecond, 3);
  if (f.microsecond != 0) text += pad(f.microsecond, 3);
  if (m_utc) text += QLatin1Char('Z');
  return text;
}

QString DateTime::toIso8601String() const { return format(QLatin1Char('T')); }

QString DateTime::toString() const { return format(QLatin1Char(' ')); }

std::optional<DateTime> DateTime::tryParse(const QString& text) {
  // Groups 1 to 7 are year, month, day, hour, minute, second and fraction; 8 is the whole zone
  // suffix, 9 to 11 the sign, hours and minutes of a numeric offset. A zone is accepted only after
  // a time.
  static const QRegularExpression pattern(QStringLiteral(
      R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
      R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
  const auto match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;

  // A group that took no part in the match counts as 0, so a bare date means midnight.
  auto number = [&](int group) { return match.captured(group).isEmpty() ? 0 : match.captured(group).toLongLong(); };
  const std::int64_t year = number(1);
  const std::int64_t month = number(2);
  const std::int64_t day = number(3);
  const std::int64_t hour = number(4);
  const std::int64_t minute = number(5);
  const std::int64_t second = number(6);
  std::int64_t fraction = 0;
  const QString fractionText = match.captured(7);
  // Scales the fraction to exactly six digits: "5" becomes 500000 and "1234567" becomes 123456.
  for (int i = 0; i < 6; ++i) {
    fraction = fraction * 10 + (i < fractionText.size() ? fractionText[i].digitValue() : 0);
  }
  // Other fields carry over instead of being refused, as does a day beyond a short month:
  // 2024-02-30 is read as 1 March.
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;

  const std::int64_t wall = fieldsToUtcMicros(year, month, day, hour, minute, second, 0, fraction);
  if (match.captured(8).isEmpty()) return DateTime(localWallToMicros(wall), false);

  std::int64_t offsetMinutes = 0;
  if (!match.captured(9).isEmpty()) {
    offsetMinutes = number(10) * 60 + number(11);
    if (match.captured(9) == QLatin1String("-")) offsetMinutes = -offsetMinutes;
  }
  // An offset ahead of UTC is subtracted: 03:00+02:00 is 01:00 UTC. With "Z" group 9 is empty and
  // the wall time is already UTC.
  return DateTime(wall - offsetMinutes * 60 * kMicrosPerSecond, true);
}

DateTime DateTime::parse(const QString& text) {
  if (auto value = tryParse(text)) return *value;
  throw FormatException(QStringLiteral("Invalid date format\n") + text);
}

DateTime SystemClock::now() const {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  // The utc argument keeps its default, so the value is flagged local, as Clock::now promises.
  return DateTime::fromMicrosecondsSinceEpoch(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

const Clock& SystemClock::instance() {
  // Lives until the program ends, so callers may keep its address, as projectClockProvider does.
  static const SystemClock clock;
  return clock;
}

}  // namespace zelk
