// The dashboard's pure rules: ages, where the cards go, how many covers fit
// on the shelf, and which file a project's cover is read from.
#include "core/domain/project_model.h"
#include "core/domain/project_thumbnail.h"
#include "features/dashboard/domain/dashboard_layout_plan.h"
#include "features/dashboard/domain/shelf_sizing.h"
#include "features/dashboard/domain/time_ago.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zelk {
namespace {

// Feeds four dashboard rules fixed inputs and compares the answers, mostly as tables of rows run
// through one loop, so a new case is a new row. The current time and the sizes are passed in as
// arguments, which keeps the results free of the clock and the screen. Many rows sit in pairs on
// either side of an edge, so that a shifted threshold shows. The thumbnail tests alone touch the
// disk, each in its own temporary folder.
constexpr std::int64_t kSecond = 1'000'000;
constexpr std::int64_t kMinute = 60 * kSecond;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

// Ages are cut down to whole units, not rounded: one microsecond short of a day is still "23h
// ago". Days are the largest unit, so 400 days stay days.
TEST(TimeAgo, BoundariesOfEachUnit) {
  const DateTime now = DateTime::utcFromFields(2026, 3, 1, 12);
  const struct {
    std::int64_t age;
    const char* text;
  } cases[] = {
      {0, "just now"},
      {-5 * kDay, "just now"},  // a moment after `now`
      {-1, "just now"},
      {59 * kSecond, "just now"},
      {60 * kSecond - 1, "just now"},
      {60 * kSecond, "1m ago"},
      {5 * kMinute, "5m ago"},
      {59 * kMinute + 59 * kSecond, "59m ago"},
      {kHour, "1h ago"},
      {7 * kHour, "7h ago"},
      {23 * kHour + 59 * kMinute, "23h ago"},
      {kDay - 1, "23h ago"},
      {kDay, "1d ago"},
      {3 * kDay, "3d ago"},
      {400 * kDay, "400d ago"},
  };
  for (const auto& c : cases) {
    // The age is subtracted from `now`, so a negative age gives a time in the future.
    EXPECT_EQ(timeAgo(now.addMicroseconds(-c.age), now), QString::fromUtf8(c.text)) << c.age;
  }
  // A local and a UTC value of the same instant are the same age.
  EXPECT_EQ(timeAgo(now.toLocal().addMicroseconds(-kHour), now), QStringLiteral("1h ago"));
}

using enum DashboardCard;

// Rows are filled by position and many neighbouring fields are doubles, so a swapped pair still
// compiles. The card lists are compared in order, not just by content.
struct PlacementCase {
  const char* name;
  double width;
  double height;
  double margin;
  double gap;
  bool narrow;
  double sideWidth;
  double activityWidth;
  std::vector<DashboardCard> sideUpper;
  std::vector<DashboardCard> sideLower;
  std::vector<DashboardCard> activity;
};

// The expected side widths match 0.27 of the window held between 340 and 440: 1280 gives 345.6,
// 1000 would give 270 and gets 340, 1920 would give 518.4 and gets 440. The 700 row goes below
// that range, to 260.
TEST(DashboardLayoutPlan, CardPlacementByWindowSize) {
  const std::vector<DashboardCard> activityCards = {aiActivity, notifications, marketplace, donation};
  // Margin and gap have separate edges: 700x500 has the roomy margin of 20 with the tight gap of
  // 10. In the rows with the AI card in the side column, the overview is gone and statistics sits
  // in the lower part, however tall the band.
  const PlacementCase cases[] = {
      {"1920x1080 extra wide and tall", 1920, 1080, 20, 16, false, 440, 400, {overview, quickActions, statistics},
       {storage}, activityCards},
      {"1920x800 extra wide", 1920, 800, 20, 16, false, 440, 400, {overview, quickActions}, {statistics, storage},
       activityCards},
      {"1300x720 extra wide at its edge", 1300, 720, 20, 16, false, 351, 300, {overview, quickActions},
       {statistics, storage}, activityCards},
      {"1280x1000 statistics above", 1280, 1000, 20, 16, false, 345.6, 0, {overview, quickActions, statistics},
       {storage}, {}},
      {"1000x1200 AI card in the side column", 1000, 1200, 20, 16, false, 340, 0, {quickActions, aiActivity},
       {statistics, storage}, {}},
      {"1299x1200 AI card in the side column", 1299, 1200, 20, 16, false, 350.73, 0, {quickActions, aiActivity},
       {statistics, storage}, {}},
      {"1099x720 no overview", 1099, 720, 20, 16, false, 340, 0, {quickActions}, {statistics, storage}, {}},
      {"1099x840 overview from a band of 400", 1099, 840, 20, 16, false, 340, 0, {overview, quickActions},
       {statistics, storage}, {}},
      {"700x500 smallest wide", 700, 500, 20, 10, false, 260, 0, {quickActions}, {statistics, storage}, {}},
      {"699x900 narrow", 699, 900, 20, 16, true, 0, 0, {}, {}, {}},
      {"650x800 narrow", 650, 800, 20, 16, true, 0, 0, {}, {}, {}},
      {"600x640 margin and gap at their edges", 600, 640, 20, 16, true, 0, 0, {}, {}, {}},
      {"599x639 just below both edges", 599, 639, 12, 10, true, 0, 0, {}, {}, {}},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DashboardLayoutPlan plan = DashboardLayoutPlan::compute(c.width, c.height);
    EXPECT_EQ(plan.margin, c.margin);
    EXPECT_EQ(plan.gap, c.gap);
    EXPECT_EQ(plan.narrow, c.narrow);
    EXPECT_NEAR(plan.sideWidth, c.sideWidth, 0.01);
    EXPECT_NEAR(plan.activityWidth, c.activityWidth, 0.01);
    EXPECT_EQ(plan.sideUpper, c.sideUpper);
    EXPECT_EQ(plan.sideLower, c.sideLower);
    EXPECT_EQ(plan.activity, c.activity);
    if (c.narrow) {
      EXPECT_EQ(plan.narrowMiddle, (std::vector<DashboardCard>{overview, quickActions}));
    }
  }
}

TEST(DashboardLayoutPlan, BandHeightDecidesTallAndTheAiColumn) {
  const DashboardLayoutPlan plan = DashboardLayoutPlan::compute(1280, 1000);
  EXPECT_NEAR(plan.bandHeight, 536.64, 1e-9);
  EXPECT_TRUE(plan.tall);
  EXPECT_FALSE(plan.aiInSide);
  EXPECT_FALSE(plan.extraWide);

  // Bh = (H - 32 - 48 - 9.6 - 16) * 3 / 5 reaches 470 at H = 888.93... and
  // 590 at H = 1088.93...
  EXPECT_FALSE(DashboardLayoutPlan::compute(1280, 888).tall);
  // At 889 the band is 783.4 * 3 / 5 = 470.04, at 888 only 469.44. The width stays below 1300,
  // where the AI card would get a column of its own.
  EXPECT_TRUE(DashboardLayoutPlan::compute(1280, 889).tall);
  EXPECT_FALSE(DashboardLayoutPlan::compute(1280, 1088).aiInSide);
  EXPECT_TRUE(DashboardLayoutPlan::compute(1280, 1089).aiInSide);

  // A size that is not a number takes the roomier margin and gap.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Ordered comparisons with NaN are false, so the roomier values come from asking whether a size
  // is below its edge. Turning such a test around to "at least" would change this result.
  const DashboardLayoutPlan unknown = DashboardLayoutPlan::compute(nan, nan);
  EXPECT_EQ(unknown.margin, 20);
  EXPECT_EQ(unknown.gap, 16);
}

// The rows fit these steps: A is the height less 34, a book is two thirds of A held between 64 and
// 150, and the count is floor((width + 12) / (book + 12)), at least one. The width gains 12
// because the last book needs no gap after it. So 211 gives floor(223 / 112) = 1, and 212 gives
// 224 / 112 = 2.
TEST(ShelfSizing, CoversForTheBodySize) {
  const struct {
    double width;
    double height;
    double book;
    double slot;
    int count;
  } cases[] = {
      {500, 184, 100, 100, 4},   // A = 150, floor(512 / 112)
      {500, 60, 64, 64, 6},      // A = 26: the smallest book
      {500, 20, 64, 64, 6},      // no cover space at all
      {1000, 400, 150, 150, 6},  // the largest book
      {40, 184, 100, 40, 1},     // narrower than a book: one, as wide as the body
      {211, 184, 100, 100, 1},
      {212, 184, 100, 100, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    const ShelfSizing sizing = ShelfSizing::compute(c.width, c.height);
    EXPECT_DOUBLE_EQ(sizing.bookWidth, c.book);
    EXPECT_DOUBLE_EQ(sizing.slotWidth, c.slot);
    EXPECT_EQ(sizing.count, c.count);
  }
}

ProjectModel projectAt(const QString& localPath, std::optional<QString> thumbnail) {
  ProjectModel::Fields fields;
  fields.id = QStringLiteral("saga");
  fields.name = QStringLiteral("Saga");
  fields.localPath = localPath;
  fields.thumbnailPath = std::move(thumbnail);
  return ProjectModel(fields);
}

// No image file is written here, so a path is accepted without its file existing. Dots are
// resolved before the check: `covers/../cover.png` stays inside and comes back shortened, while a
// second `..` leaves the package. A backslash counts as a separator too.
TEST(ProjectThumbnail, RelativePathsStayInsideTheirPackage) {
  QTemporaryDir folder;
  const QString package = folder.path() + QStringLiteral("/saga.zelkproject");
  ASSERT_TRUE(QDir().mkpath(package + QStringLiteral("/covers")));
  const struct {
    std::optional<QString> stored;
    std::optional<QString> expected;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {QString(), std::nullopt},
      {QStringLiteral("   "), std::nullopt},
      {QStringLiteral("cover-1.png"), package + QStringLiteral("/cover-1.png")},
      {QStringLiteral("covers/front.jpg"), package + QStringLiteral("/covers/front.jpg")},
      {QStringLiteral("covers/../cover.png"), package + QStringLiteral("/cover.png")},
      {QStringLiteral("../other.zelkproject/cover.png"), std::nullopt},
      {QStringLiteral("covers/../../escape.png"), std::nullopt},
      {QStringLiteral("..\\escape.png"), std::nullopt},
      // Picked by the user elsewhere: read as it is.
      {QStringLiteral("/home/writer/Pictures/cover.png"), QStringLiteral("/home/writer/Pictures/cover.png")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.value_or(QStringLiteral("<none>")).toStdString());
    const ProjectModel project = projectAt(package, c.stored);
    EXPECT_EQ(projectThumbnailFile(&project), c.expected);
  }
  EXPECT_EQ(projectThumbnailFile(nullptr), std::nullopt);
}

// The stored path has no `..`, so its text alone looks harmless; the link has to be followed to
// see that it leads to the package's parent folder. A missing file is no reason for refusal, as
// the test above shows.
TEST(ProjectThumbnail, ALinkOutOfThePackageIsRefused) {
  QTemporaryDir folder;
  const QString package = folder.path() + QStringLiteral("/saga.zelkproject");
  ASSERT_TRUE(QDir().mkpath(package));
  ASSERT_TRUE(QFile::link(folder.path(), package + QStringLiteral("/outside")));
  const ProjectModel project = projectAt(package, QStringLiteral("outside/secret.png"));
  EXPECT_EQ(projectThumbnailFile(&project), std::nullopt);
}

}  // namespace
}  // namespace zelk
