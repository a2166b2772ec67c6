/*
 * Checks DateTime's text forms, parsing, equality and epoch conversions, with instants held as
 * microseconds plus a flag for UTC or local. Local results depend on the process's time zone, so
 * the test that needs a given zone sets it through a scoped guard. Values before 1970 get their
 * own cases, since negative counts are where rounding toward zero would show.
 */
#include "core/errors.h"
#include "core/time/date_time.h"

#include <cstdlib>
#include <ctime>

namespace zelk {
namespace {

// Sets TZ for the scope of a test and restores UTC afterwards.
class ScopedTimeZone {
 public:
  // Setting the variable alone isn't enough: tzset makes the C library read it again. The zone is
  // shared by the whole process, so it lasts until the destructor.
  explicit ScopedTimeZone(const char* zone) {
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ScopedTimeZone() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
};

// Three fraction digits are written unless microseconds are left over, then six: 6 ms gives .006,
// and 7 µs more gives .006007. A year beyond four digits gets a sign and six digits.
TEST(DateTime, IsoTextOfUtcValues) {
  struct Case {
    DateTime value;
    const char* iso;
  };
  const Case cases[] = {
      {DateTime::utcFromFields(2024, 1, 2, 3, 4, 5, 6), "2024-01-02T03:04:05.006Z"},
      {DateTime::utcFromFields(2024, 1, 2, 3, 4, 5, 6, 7), "2024-01-02T03:04:05.006007Z"},
      {DateTime::fromMicrosecondsSinceEpoch(0, true), "1970-01-01T00:00:00.000Z"},
      {DateTime::fromMicrosecondsSinceEpoch(-1, true), "1969-12-31T23:59:59.999999Z"},
      {DateTime::utcFromFields(1900, 2, 28, 23, 0, 0), "1900-02-28T23:00:00.000Z"},
      {DateTime::utcFromFields(2024, 2, 29), "2024-02-29T00:00:00.000Z"},
      {DateTime::utcFromFields(12345, 1, 1), "+012345-01-01T00:00:00.000Z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.toIso8601String(), QString::fromLatin1(c.iso));
    // The same text must parse back to an equal value, UTC flag included.
    EXPECT_EQ(DateTime::parse(QString::fromLatin1(c.iso)), c.value) << c.iso;
  }
}

TEST(DateTime, LocalValuesCarryNoOffsetAndFollowTheZone) {
  ScopedTimeZone zone("Asia/Jakarta");  // UTC+7, no daylight saving
  const DateTime utc = DateTime::utcFromFields(2024, 1, 2, 3, 4, 5, 6);
  EXPECT_EQ(utc.toLocal().toIso8601String(), QStringLiteral("2024-01-02T10:04:05.006"));
  EXPECT_EQ(utc.toLocal().toString(), QStringLiteral("2024-01-02 10:04:05.006"));

  // Text without an offset is read in the current zone, so 10:04 in UTC+7 is the same instant as
  // 03:04 UTC.
  const DateTime local = DateTime::parse(QStringLiteral("2024-01-02T10:04:05.006"));
  EXPECT_FALSE(local.isUtc());
  EXPECT_EQ(local.microsecondsSinceEpoch(), utc.microsecondsSinceEpoch());
  EXPECT_EQ(DateTime::localFromFields(2024, 1, 2, 10, 4, 5, 6), local);
}

TEST(DateTime, EqualityNeedsTheSameInstantAndFlag) {
  const DateTime utc = DateTime::fromMicrosecondsSinceEpoch(1'000, true);
  // Equality compares the flag as well as the instant, while compareTo looks at the instant alone
  // and gives 0.
  EXPECT_NE(utc, utc.toLocal());
  EXPECT_EQ(utc.compareTo(utc.toLocal()), 0);
  EXPECT_EQ(utc, DateTime::fromMillisecondsSinceEpoch(1, true));
}

TEST(DateTime, ConversionsBeforeTheEpochFloor) {
  const DateTime before = DateTime::fromMicrosecondsSinceEpoch(-1'500, true);
  // -1500 µs is -1.5 ms, which floors to -2, and -0.0015 s floors to -1; cutting toward zero would
  // give -1 and 0.
  EXPECT_EQ(before.millisecondsSinceEpoch(), -2);
  EXPECT_EQ(before.secondsSinceEpoch(), -1);
  EXPECT_EQ(DateTime::fromSecondsSinceEpoch(-86'400, true).toIso8601String(),
            QStringLiteral("1969-12-31T00:00:00.000Z"));
}

TEST(DateTime, ParsesOtherAcceptedFormsAndRefusesGarbage) {
  const DateTime expected = DateTime::utcFromFields(2024, 1, 2, 1, 4, 5, 123, 456);
  // 03:04:05 at +02:00 is 01:04:05 UTC. Digits past the microsecond are cut, not rounded, so
  // .123456789 ends in 456.
  EXPECT_EQ(DateTime::parse(QStringLiteral("2024-01-02T03:04:05.123456789+02:00")), expected);
  EXPECT_EQ(DateTime::parse(QStringLiteral("2024-01-02 01:04:05,123456z")), expected);
  // A bare date is local midnight, hence no Z in its text.
  EXPECT_EQ(DateTime::parse(QStringLiteral("20240102")).toIso8601String(), QStringLiteral("2024-01-02T00:00:00.000"));
  for (const char* bad : {"", "2024-13-01", "yesterday", "2024-01-02T", "2024-01-02T03:04:05+2"}) {
    EXPECT_FALSE(DateTime::tryParse(QString::fromLatin1(bad)).has_value()) << bad;
  }
  EXPECT_THROW(DateTime::parse(QStringLiteral("nope")), FormatException);
}

}  // namespace
}  // namespace zelk
