#pragma once
// A point in time: microseconds since the epoch plus whether the value is
// shown in UTC or in local time. Two values are equal only when both match;
// `isBefore`/`isAfter`/`compareTo` compare the instant alone.
#include <QString>

#include <cstdint>
#include <optional>

namespace zelk {

class DateTime {
 public:
  constexpr DateTime() = default;
  static DateTime fromMicrosecondsSinceEpoch(std::int64_t microseconds, bool utc = false);
  static DateTime fromMillisecondsSinceEpoch(std::int64_t milliseconds, bool utc = false);
  static DateTime fromSecondsSinceEpoch(std::int64_t seconds, bool utc = false);
  // Calendar fields; out-of-range fields carry over (month 13 is January of
  // the next year). A local value is read in the machine's time zone.
  static DateTime utcFromFields(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                                int second = 0, int millisecond = 0, int microsecond = 0);
  static DateTime localFromFields(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                                  int second = 0, int millisecond = 0, int microsecond = 0);

  // Accepts "2024-01-02", "2024-01-02T03:04:05.006007Z", a space for "T",
  // "+hh:mm" offsets (giving UTC) and no zone (giving local time); digits of
  // the fraction beyond the sixth are dropped.
  static DateTime parse(const QString& text);  // throws FormatException
  static std::optional<DateTime> tryParse(const QString& text);

  std::int64_t microsecondsSinceEpoch() const { return m_microseconds; }
  // Floored, so a value before 1970 goes to the earlier millisecond/second.
  std::int64_t millisecondsSinceEpoch() const;
  std::int64_t secondsSinceEpoch() const;
  bool isUtc() const { return m_utc; }

  DateTime toUtc() const { return {m_microseconds, true}; }
  DateTime toLocal() const { return {m_microseconds, false}; }
  DateTime addMicroseconds(std::int64_t microseconds) const { return {m_microseconds + microseconds, m_utc}; }

  struct Fields {
    int year, month, day, hour, minute, second, millisecond, microsecond;
  };
  // The calendar fields in UTC or the local zone, after the flag.
  Fields fields() const;

  // "2024-01-02T03:04:05.006Z": three fractional digits, six when the
  // microseconds within the millisecond are not zero, "Z" only for UTC.
  QString toIso8601String() const;
  // The same with a space between date and time.
  QString toString() const;

  bool isBefore(const DateTime& other) const { return m_microseconds < other.m_microseconds; }
  bool isAfter(const DateTime& other) const { return m_microseconds > other.m_microseconds; }
  int compareTo(const DateTime& other) const {
    return m_microseconds < other.m_microseconds ? -1 : (m_microseconds > other.m_microseconds ? 1 : 0);
  }
  bool operator==(const DateTime& other) const = default;

 private:
  constexpr DateTime(std::int64_t microseconds, bool utc) : m_microseconds(microseconds), m_utc(utc) {}
  QString format(QChar separator) const;

  std::int64_t m_microseconds = 0;
  bool m_utc = false;
};

// Offset of local time from UTC at the given instant, in seconds.
std::int64_t localUtcOffsetSeconds(std::int64_t secondsSinceEpoch);

}  // namespace zelk
