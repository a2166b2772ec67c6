// The account centre's pure rules: its sections and their search, the texts
// it announces, its layout policies and its number formats.
#include "features/account/domain/account_center_accessibility.h"
#include "features/account/domain/account_center_formatting.h"
#include "features/account/domain/account_center_information_architecture.h"
#include "features/account/domain/account_center_layout.h"
#include "features/connectors/domain/account_cloud_snapshot.h"
#include "features/connectors/domain/invalid_argument.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace zelk {
namespace {

using IA = AccountCenterInformationArchitecture;
using Format = AccountCenterLocalizationFormatting;
using Resilience = AccountCenterPerformanceResilience;

// "name: message" of the InvalidArgument `run` throws, or "no error".
std::string refusal(const std::function<void()>& run) {
  // Just InvalidArgument is turned into text; another kind of exception escapes and fails the
  // test. A call that does not throw gives "no error", which then differs from the expected
  // refusal.
  try {
    run();
  } catch (const InvalidArgument& error) {
    return (error.name() + QStringLiteral(": ") + error.message()).toStdString();
  }
  return "no error";
}

// One joined string lets a comparison cover which tabs were found, how many and in what order.
QString labels(const QList<AccountCenterTab>& tabs) {
  QStringList out;
  for (const AccountCenterTab& tab : tabs) out << tab.label;
  return out.join(QStringLiteral(" | "));
}

TEST(AccountCenterSections, TabsSearchAndAnnouncements) {
  // The blank search further down lists the same nine.
  EXPECT_EQ(IA::tabs().size(), 9);
  // A slug must match exactly: neither case nor spaces are forgiven, and whatever does not match
  // falls back to Overview. A null QString is a present value, unlike nullopt, but ends the same
  // way.
  const struct {
    std::optional<QString> slug;
    const char* label;
  } resolved[] = {
      {QStringLiteral("Security"), "Overview"},
      {QStringLiteral(" security"), "Overview"},
      {QStringLiteral("security"), "Security"},
      {QString(), "Overview"},
      {std::nullopt, "Overview"},
  };
  for (const auto& c : resolved) {
    EXPECT_EQ(IA::resolveTab(c.slug).label, QString::fromUtf8(c.label)) << c.slug.value_or("none").toStdString();
  }

  // The query is trimmed and matched without regard to case, and results keep the tab order. More
  // than the labels is searched: "Cloud Storage" contains no "drive", and no label contains an
  // underscore. A blank query returns all tabs, an unmatched one none.
  const struct {
    const char* query;
    const char* labels;
  } searches[] = {
      {" DRIVE ", "Cloud Storage"},
      {"activity", "Overview | Security"},
      {"_", "Connected Accounts | Cloud Storage | AI Providers | API Keys | Team & Collaboration | Backup & Sync"},
      {"sync", "Backup & Sync"},
      {"  ",
       "Overview | Connected Accounts | Cloud Storage | AI Providers | API Keys | Team & Collaboration | "
       "Security | Backup & Sync | Billing"},
      {"nothing like it", ""},
  };
  for (const auto& c : searches) {
    EXPECT_EQ(labels(IA::search(QString::fromUtf8(c.query))), QString::fromUtf8(c.labels)) << c.query;
  }
  EXPECT_EQ(IA::breadcrumbsFor(IA::resolveTab(QStringLiteral("billing"))),
            QStringList({QStringLiteral("Account & Cloud Center"), QStringLiteral("Billing")}));

  using Reader = AccountCenterKeyboardScreenReader;
  using A11y = AccountCenterAccessibility;
  // The functions take different arguments, so each case wraps its call in a lambda. Counts of 0,
  // 1 and 2 cover the three wordings, with "matches" for one and "match" for more. Names and
  // statuses are trimmed. For a chart, blank parts are dropped and the rest joined by spaces after
  // the title and a full stop; with no parts left the title stands alone, without the stop.
  const struct {
    std::function<QString()> text;
    const char* expected;
  } texts[] = {
      {[] { return Reader::searchResultsAnnouncement(0); }, "No account sections match that search."},
      {[] { return Reader::searchResultsAnnouncement(1); }, "1 account section matches that search."},
      {[] { return Reader::searchResultsAnnouncement(2); }, "2 account sections match that search."},
      {[] { return Reader::tabSelectedAnnouncement(QStringLiteral(" Billing ")); }, "Billing tab selected"},
      {[] {
         return Reader::providerDetailsAnnouncement(QStringLiteral(" Dropbox"), true, QStringLiteral("Not connected"));
       },
       "Provider details opened. Dropbox, Not connected"},
      {[] {
         return Reader::providerDetailsAnnouncement(QStringLiteral("Dropbox"), false, QStringLiteral("Connected "));
       },
       "Provider details closed. Dropbox, Connected"},
      {[] {
         return A11y::chartTextAlternative({QStringLiteral(" "), QString()}, QStringLiteral(" STORAGE DISTRIBUTION "));
       },
       "STORAGE DISTRIBUTION"},
      {[] {
         return A11y::chartTextAlternative(
             {QStringLiteral("1.5 MB indexed"), QStringLiteral(""), QStringLiteral(" Images 33% ")},
             QStringLiteral("STORAGE DISTRIBUTION"));
       },
       "STORAGE DISTRIBUTION. 1.5 MB indexed Images 33%"},
  };
  for (const auto& c : texts) EXPECT_EQ(c.text(), QString::fromUtf8(c.expected));

  // A negative count is refused and not treated as no results.
  EXPECT_EQ(refusal([] { Reader::searchResultsAnnouncement(-1); }), "count: must not be negative");
  // The check comes after trimming, so spaces alone count as empty.
  EXPECT_EQ(refusal([] { Reader::tabSelectedAnnouncement(QStringLiteral("  ")); }), "tabLabel: must not be empty");
  // The name is checked before the status.
  EXPECT_EQ(refusal([] { A11y::providerSemanticsLabel(QString(), QString()); }), "name: must not be empty");
  EXPECT_EQ(refusal([] { A11y::providerSemanticsLabel(QStringLiteral("X"), QStringLiteral(" ")); }),
            "status: must not be empty");
  // The title is required even when there are parts to read out.
  EXPECT_EQ(refusal([] { A11y::chartTextAlternative({QStringLiteral("a")}, QStringLiteral(" ")); }),
            "title: must not be empty");
}

TEST(AccountCenterLayout, TiersColumnsAndAdaptations) {
  // The lower bounds belong to the wider tier: 1440 is already wide desktop, while 1439.5 is not
  // rounded up and stays desktop. The summary rail appears in the wide tier alone. Zero is a valid
  // width and counts as mobile.
  const struct {
    double width;
    AccountCenterLayoutTier tier;
    const char* name;
    bool rail;
  } tiers[] = {
      {1439.5, AccountCenterLayoutTier::desktop, "desktop", false},
      {599.9, AccountCenterLayoutTier::mobile, "mobile", false},
      {1440, AccountCenterLayoutTier::wideDesktop, "wide_desktop", true},
      {900, AccountCenterLayoutTier::compactDesktop, "compact_desktop", false},
      {0, AccountCenterLayoutTier::mobile, "mobile", false},
  };
  for (const auto& c : tiers) {
    const AccountCenterGridPlan plan = AccountCenterResponsiveGrid::resolve(c.width);
    EXPECT_EQ(plan.tier, c.tier) << c.width;
    EXPECT_EQ(plan.name, QString::fromUtf8(c.name)) << c.width;
    EXPECT_EQ(plan.showsSummaryRail, c.rail) << c.width;
  }
  EXPECT_EQ(refusal([] { AccountCenterResponsiveGrid::resolve(-1); }),
            "viewportWidth: must be a finite viewport width");

  const AccountCenterGridPlan three = AccountCenterResponsiveGrid::planFor(AccountCenterLayoutTier::desktop);
  // Three cards of 220 take 660, and the remaining 22 covers two gaps of 11. At 681 a third card
  // would be narrower than 220, so two columns are used.
  EXPECT_EQ(three.columnsFor(682), 3);
  EXPECT_DOUBLE_EQ(three.cardWidthFor(682), 220);
  EXPECT_EQ(three.columnsFor(681), 2);
  // NaN gives one column, so a bad width still yields a usable count.
  EXPECT_EQ(three.columnsFor(std::numeric_limits<double>::quiet_NaN()), 1);

  const auto tablet = AccountCenterDesktopTabletAdaptation::resolve(1000);
  // The optional must be checked before it is dereferenced; it is empty for widths this layout
  // does not handle, such as 1440 below.
  ASSERT_TRUE(tablet);
  EXPECT_EQ(tablet->navigationMode, AccountCenterNavigationMode::collapsedRail);
  EXPECT_EQ(tablet->summaryPresentation, AccountCenterSummaryPresentation::stackedBelow);
  EXPECT_EQ(tablet->navigationWidth, 52);
  // 1000 less the 52 of the rail less 34 gives 914; the phone layout below gives up the same 34 of
  // its width.
  EXPECT_EQ(tablet->contentWidth, 914);
  EXPECT_FALSE(AccountCenterDesktopTabletAdaptation::resolve(1440));
  EXPECT_EQ(AccountCenterDesktopTabletAdaptation::resolve(1200)->navigationMode,
            AccountCenterNavigationMode::leftNavigation);

  // The arguments are bottom inset, height, width. The width loses 34 of padding: 375 - 34 = 341.
  // The height loses the inset and 76 for action bar and padding: 667 - 34 - 76 = 557.
  const auto phone = AccountCenterMobileAdaptation::resolve(34, 667, 375);
  ASSERT_TRUE(phone);
  EXPECT_EQ(phone->contentWidth, 341);
  EXPECT_EQ(phone->contentHeight(), 557);
  // At 600 wide the phone layout no longer applies, which is an empty result and not an error.
  EXPECT_FALSE(AccountCenterMobileAdaptation::resolve(0, 667, 600));
  // The limits are exclusive: a height of 76 or a width of 34 would leave exactly nothing for
  // content and is refused. A height of zero gets its own message before the action bar is
  // considered.
  const struct {
    double inset, height, width;
    const char* refusal;
  } refused[] = {
      {0, 76, 375, "viewportHeight: must stay taller than the action bar plus page padding"},
      {0, 667, 34, "viewportWidth: must leave room for page padding on both sides"},
      {-1, 667, 375, "safeAreaBottom: must be a finite non-negative safe area inset"},
      {0, 0, 375, "viewportHeight: must be a finite positive viewport height"},
      // The width is checked first.
      {-1, 0, -1, "viewportWidth: must be a finite non-negative viewport width"},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(refusal([&] { AccountCenterMobileAdaptation::resolve(c.inset, c.height, c.width); }), c.refusal);
  }
}

TEST(AccountCenterLayout, WideFrameRowsAndStatusBar) {
  // Height comes first here, then width.
  const auto frame = AccountCenterWideDesktopFrame::resolve(1080, 1920);
  const auto reference = AccountCenterWideDesktopFrame::resolveReferenceVisual(1080, 1920);
  ASSERT_TRUE(frame && reference);
  // At 1920 the frame takes 575 of the width, leaving 1345; the reference variant leaves 180 more.
  // The height loses 75: 1080 - 75 = 1005.
  EXPECT_EQ(frame->contentWidth, 1345);
  EXPECT_EQ(reference->contentWidth, 1525);
  EXPECT_EQ(frame->contentHeight, 1005);
  EXPECT_EQ(reference->summaryGap, 19);
  // The three rows add up to 983, which is the content height of 1005 less 22 for the gaps between
  // them.
  EXPECT_NEAR(frame->rowHeights[0], 430, 0.05);
  EXPECT_NEAR(frame->rowHeights[1], 278.2, 0.05);
  EXPECT_NEAR(frame->rowHeights[2], 274.8, 0.05);
  EXPECT_EQ(frame->rowColumns(), (std::array<int, 3>{3, 5, 5}));
  EXPECT_EQ(reference->rowColumns(), (std::array<int, 3>{3, 5, 5}));
  // 1440 wide leaves 865 of content: three cards fit, five do not.
  EXPECT_EQ(AccountCenterWideDesktopFrame::resolve(900, 1440)->rowColumns(), (std::array<int, 3>{3, 3, 3}));

  // Just 25 of the height remains, and after the same 22 for gaps the rows share 3. They must
  // shrink to fit instead of holding a minimum height and overflowing.
  const auto shallow = AccountCenterWideDesktopFrame::resolve(100, 1920);
  EXPECT_EQ(shallow->contentHeight, 25);
  EXPECT_LT(shallow->rowHeights[0], 430);
  EXPECT_NEAR(shallow->rowHeights[0] + shallow->rowHeights[1] + shallow->rowHeights[2], 3, 1e-9);
  EXPECT_LT(shallow->rowHeights[1], 80);
  EXPECT_LT(shallow->rowHeights[2], 80);
  // No height at all gives three zeros, not negative or undefined values.
  EXPECT_EQ(AccountCenterWideDesktopFrame::rowHeightsFor(0), (std::array<double, 3>{0, 0, 0}));
  EXPECT_FALSE(AccountCenterWideDesktopFrame::resolve(1080, 1439));
  // The message prints width before height, the reverse of the argument order.
  EXPECT_EQ(refusal([] { AccountCenterWideDesktopFrame::resolve(-1, 1920.5); }),
            "viewport: viewport must be finite and non-negative (got 1920.5 x -1)");

  // No grants and a guest session, so none of the eleven services counts as connected.
  const AccountCloudSnapshot guest = AccountCloudSnapshot::localOnly({}, AuthSession::guest());
  QStringList items;
  for (const AccountCenterStatusBarItem& item : AccountCenterWideDesktopFrame::statusBarItems(guest)) {
    items << item.label + QStringLiteral(": ") + item.value;
  }
  EXPECT_EQ(items.join(QStringLiteral(" | ")),
            QStringLiteral("Mode: Guest mode | Services: 0 of 11 connected | Remote: Local data only"));
  // There is no session here; one grant is enough to change the third item, Remote.
  const AccountCloudSnapshot dropbox = AccountCloudSnapshot::localOnly({QStringLiteral("dropbox")}, std::nullopt);
  EXPECT_EQ(AccountCenterWideDesktopFrame::statusBarItems(dropbox)[2].value, QStringLiteral("Provider connected"));
}

TEST(AccountCenterFormatting, NumbersAndAvailability) {
  // Units step by 1000, with at most two decimals and no trailing zeros. 1,005,000 bytes is 1.005
  // MB and rounds up to 1.01, although the nearest double lies just below 1.005. 999,999 bytes
  // would round to 1000 KB, but is held at 999.99 KB to stay within its unit. A negative size is
  // reported as unavailable.
  const struct {
    std::int64_t bytes;
    const char* text;
  } storage[] = {
      {999, "999 B"},         {1000, "1 KB"},
      {1500, "1.5 KB"},       {1'234'567, "1.23 MB"},
      {999'999, "999.99 KB"}, {1'000'000'000'000, "1 TB"},
      {-1, "unavailable"},    {0, "0 B"},
      {1'005'000, "1.01 MB"},
  };
  for (const auto& c : storage) EXPECT_EQ(Format::storageUnits(c.bytes), QString::fromUtf8(c.text)) << c.bytes;

  EXPECT_EQ(Format::sharePercent(1, 3), 33);
  EXPECT_EQ(Format::sharePercent(1, 200), 1);  // a half rounds up
  EXPECT_EQ(Format::sharePercent(2, 3), 67);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The total is checked before the part. NaN needs a check of its own, since it is neither below
  // zero nor above the total and would pass both comparisons.
  const struct {
    double part;
    std::int64_t total;
    const char* refusal;
  } shares[] = {
      // A zero total is reported even for a negative part.
      {-1, 0, "total: A share needs a positive total."},
      {-1, 5, "part: A share cannot be negative."},
      {6, 5, "part: A share cannot exceed the total it belongs to."},
      {nan, 5, "part: Non-finite share."},
  };
  for (const auto& c : shares) {
    EXPECT_EQ(refusal([&] { Format::sharePercent(c.part, c.total); }), c.refusal) << c.part;
  }
  // 100 is still allowed; 101 is the first whole number refused.
  EXPECT_EQ(Format::percentLabel(100), QStringLiteral("100%"));
  EXPECT_EQ(refusal([] { Format::percentLabel(101); }), "percent: A percentage label must be within 0..100.");

  // Halves round away from zero, so 0.125 gives 0.13 and -0.125 gives -0.13. A result that rounds
  // to zero loses its minus sign. Thousands are not grouped, and infinity and NaN have no amount
  // to show.
  const struct {
    double amount;
    const char* text;
  } money[] = {
      {3, "3.00"},          {0.125, "0.13"},           {-0.125, "-0.13"},
      {1.005, "1.01"},      {-0.001, "0.00"},          {std::numeric_limits<double>::infinity(), "unavailable"},
      {nan, "unavailable"}, {1234567.5, "1234567.50"},
  };
  for (const auto& c : money) EXPECT_EQ(Format::formatMoney(c.amount), QString::fromUtf8(c.text)) << c.amount;
  // 0.25 is an exact tie in binary, and rounding ties to even would give 0.2.
  EXPECT_EQ(formatFixedDecimal(0.25, 1), QStringLiteral("0.3"));
  EXPECT_EQ(Format::groupedInteger(1234567), QStringLiteral("1,234,567"));
  EXPECT_EQ(Format::groupedInteger(999), QStringLiteral("999"));
  // A digit count that divides by three must not produce a leading comma; 999 covers the same edge
  // without a comma.
  EXPECT_EQ(Format::groupedInteger(100000), QStringLiteral("100,000"));

  // Spaces and case are ignored, and the spelling without the underscore leads to the same value.
  EXPECT_EQ(Resilience::normalizeAvailability(QStringLiteral(" Unsupported_Region ")),
            QStringLiteral("unsupported_region"));
  EXPECT_EQ(Resilience::normalizeAvailability(QStringLiteral("UNSUPPORTEDREGION")),
            QStringLiteral("unsupported_region"));
  // The message quotes the text as it was passed, leading space included.
  EXPECT_EQ(refusal([] { Resilience::normalizeAvailability(QStringLiteral(" down")); }),
            "availability: Unknown provider availability \" down\".");
  // A degraded provider still counts as connected, while an outage does not. "Degraded" is
  // capitalised to show that the label function normalizes its input.
  const struct {
    const char* availability;
    const char* label;
  } labelsByAvailability[] = {
      {"available", "Connected"},
      {"Degraded", "Connected, provider degraded"},
      {"outage", "Not connected, provider outage"},
      {"unverified", "Not connected"},
      {"planned", "Not connected"},
      {"unavailable", "Not connected"},
      {"unsupported_region", "Not connected"},
  };
  for (const auto& c : labelsByAvailability) {
    EXPECT_EQ(Resilience::connectionLabel(QString::fromUtf8(c.availability)), QString::fromUtf8(c.label));
  }
  // The values come first in the result although they are passed last. Colours are written as
  // unsigned decimals, so 0xFF112233 becomes 4279312947; as a signed 32-bit number it would be
  // negative. Whole values such as 3 have no decimal part.
  EXPECT_EQ(Resilience::chartPalette({0xFF112233u, 7u}, 0xFF000000u, {0.5, 3}),
            QStringList({"v0.5", "v3", "c4279312947", "c7", "t4278190080"}));
}

}  // namespace
}  // namespace zelk
