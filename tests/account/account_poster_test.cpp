// The account overview poster over snapshots and metrics: where its views
// are drawn at any window, which of its buttons react and what each runs,
// what its rail and panels say, and when its charts repaint.
#include "design_system/brand_logo.h"
#include "features/account/presentation/account_overview_poster.h"
#include "features/account/presentation/account_poster_charts.h"
#include "features/account/presentation/account_poster_parts.h"
#include "features/poster/presentation/poster_canvas.h"
#include "features/poster/presentation/poster_stack.h"
#include "support/async/blocking_wait.h"
#include "support/async/wait_until.h"
#include "support/qt_printers.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zelk::account {
namespace {

using testing::drainEvents;

// The storage total is summed from the categories rather than passed in, so it can't disagree with
// them. For example, {"Images", 600} and {"Database", 400} give a total of 1000. The sum has to be
// taken before the list is moved into the result.
AccountOperationalMetrics posterMetrics(std::int64_t prompt, std::int64_t completion, double cost,
                                        QList<QPair<QString, std::int64_t>> categories) {
  std::int64_t total = 0;
  for (const auto& entry : categories) total += entry.second;
  return {prompt, completion, cost, total, std::move(categories)};
}

// The guest session has no e-mail address, so what a test varies through this helper is just the
// set of granted provider ids.
AccountCloudSnapshot guestSnapshot(QSet<QString> providers = {}) {
  return AccountCloudSnapshot::localOnly(std::move(providers), AuthSession::guest());
}

// The poster's inputs with every action recording its name.
struct PosterRecorder {
  // Entries are kept in the order the actions ran, so a test can compare both which callbacks
  // fired and their sequence.
  QStringList calls;

  // The callbacks capture this recorder by pointer, so it must outlive the poster that holds them.
  // The tests declare the recorder before the ShownPoster, which makes it the later of the two to
  // be destroyed.
  AccountOverviewPosterInputs inputs(const AccountCloudSnapshot& snapshot,
                                     std::optional<AccountOperationalMetrics> metrics,
                                     const QString& tab = QStringLiteral("overview")) {
    // The outer lambda makes one callback per name. The inner one keeps just the character
    // pointer, which is sound because each caller passes a string literal.
    const auto record = [this](const char* name) { return [this, name] { calls << QString::fromLatin1(name); }; };
    return {snapshot,
            std::move(metrics),
            AccountCenterInformationArchitecture::resolveTab(tab),
            [this](const AccountCenterTab& chosen) { calls << QStringLiteral("tab:") + chosen.slug; },
            AccountOverviewPoster::profileActionFor(snapshot, record("profile")),
            record("search"),
            record("backup"),
            record("security"),
            record("ai-providers"),
            record("settings"),
            record("marketplace")};
  }
};

// A poster shown in a window of `size`.
struct ShownPoster {
  // Size and visibility are set first and the event queue is drained afterwards, so pending layout
  // and show events are handled before a test reads geometry or aims a click.
  ShownPoster(AccountOverviewPosterInputs inputs, QSize size) : poster(std::move(inputs)) {
    poster.resize(size);
    poster.show();
    drainEvents();
  }
  // The search goes by object name through the whole stack and gives null when the name is absent
  // or the widget is not a T. Where one provider can be listed on several cards, search inside the
  // card instead.
  template <class T = QWidget>
  T* find(const QString& key) const {
    return poster.stack()->findChild<T*>(key);
  }
  // Turns a widget's centre in stack coordinates into the viewport point where the canvas paints
  // it: scale first, then add the drawn offset. With scale 0.5 and the drawing starting at (10,
  // 20), a centre at (100, 50) lands at (60, 45).
  QPoint drawnCentre(QWidget* child) const {
    const QPointF inStack = child->mapTo(poster.stack(), child->rect().center());
    return (poster.canvas()->drawnRect().topLeft() + inStack * poster.canvas()->scale()).toPoint();
  }
  // The click goes to the canvas viewport and not to the child itself, so it also tests that the
  // canvas passes a mouse press on to the widget drawn at that point. Draining lets queued
  // reactions finish before the recorder is read.
  void clickDrawn(QWidget* child) const {
    QTest::mouseClick(poster.canvas()->viewport(), Qt::LeftButton, {}, drawnCentre(child));
    drainEvents();
  }
  // A missing line yields a marker text with its key instead of a null access, so the failed
  // comparison names the widget that was not found.
  QString line(const QString& key) const {
    auto* shown = find<PosterLine>(key);
    return shown ? shown->text() : QStringLiteral("<missing %1>").arg(key);
  }
  QStringList lines(const QString& within) const {
    QStringList out;
    if (QWidget* root = find(within)) {
      for (PosterLine* shown : root->findChildren<PosterLine*>()) out << shown->text();
    }
    return out;
  }
  AccountOverviewPoster poster;
};

// For widgets built on their own, outside a canvas: the event is delivered straight to the widget,
// with no scale or offset to undo.
void click(QWidget* widget) {
  QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  drainEvents();
}

// Accepts null, so a lookup that finds nothing can be passed in directly and shows up as a
// readable mismatch. When several marks sit below the root, only one of them is read.
QString statusIn(QWidget* root) {
  auto* mark = root ? root->findChild<PosterStatusMark*>() : nullptr;
  return mark ? mark->word() : QStringLiteral("<no status>");
}

TEST(AccountPoster, ViewsKeepTopAndHeightWhileLeftAndWidthFollowTheStretch) {
  // Design rectangles in unstretched units, in the same order as placements(), because the loop
  // pairs the two by index. Adding or reordering a view means changing both.
  const QRectF expected[] = {{24, 10, 1136, 50},   {24, 64, 1136, 30},   {18, 104, 455, 352},  {485, 104, 336, 352},
                             {833, 104, 325, 352}, {18, 466, 240, 264},  {270, 466, 226, 264}, {508, 466, 214, 264},
                             {734, 466, 206, 264}, {952, 466, 206, 264}, {18, 742, 226, 262},  {256, 742, 214, 262},
                             {482, 742, 226, 262}, {720, 742, 214, 262}, {946, 742, 212, 262}, {1170, 10, 356, 994}};
  PosterRecorder recorder;
  for (const QSize window : {QSize(1536, 1024), QSize(2150, 1024)}) {
    SCOPED_TRACE(window.width());
    ShownPoster shown(recorder.inputs(guestSnapshot(), std::nullopt), window);
    // Stretch is the window's aspect ratio over the design ratio of 1.5, but not below the
    // minimum. For 2150 by 1024 that is about 2.0996 / 1.5 = 1.3997, so a view designed at left
    // 1170 starts near 1637.7.
    const double stretch = shown.poster.stack()->stretch();
    // The design width is too narrow for its texts: it is laid out at least
    // at its minimum stretch.
    EXPECT_NEAR(stretch, window.width() == 1536 ? AccountOverviewPoster::kMinimumStretch : (2150.0 / 1024) / 1.5, 1e-9);
    int index = 0;
    for (const auto& placement : AccountOverviewPoster::placements()) {
      SCOPED_TRACE(placement.view);
      EXPECT_EQ(placement.design, expected[index++]);
      QWidget* view = shown.find(QStringLiteral("account-poster-view-") + QLatin1String(placement.view));
      ASSERT_NE(view, nullptr);
      const QRect at = view->geometry();
      // Vertical values must match exactly since stretching leaves them alone. The horizontal ones
      // get a tolerance of one unit, because widget geometry holds whole numbers while the
      // stretched values are fractional.
      EXPECT_EQ(at.top(), placement.design.top());
      EXPECT_EQ(at.height(), placement.design.height());
      EXPECT_NEAR(at.left(), placement.design.left() * stretch, 1.0);
      EXPECT_NEAR(at.width(), placement.design.width() * stretch, 1.0);
    }
  }
}

TEST(AccountPoster, ClicksWhereTheTabAndSearchAreDrawnRunTheirActions) {
  // Two window shapes are used so that a click position worked out without the canvas scale or
  // offset is unlikely to hit its target in both.
  for (const QSize window : {QSize(1280, 800), QSize(2150, 1024)}) {
    SCOPED_TRACE(window.width());
    PosterRecorder recorder;
    ShownPoster shown(recorder.inputs(guestSnapshot(), std::nullopt), window);
    shown.clickDrawn(shown.find(QStringLiteral("account-poster-tab-billing")));
    shown.clickDrawn(shown.find(QStringLiteral("account-poster-search")));
    EXPECT_EQ(recorder.calls, (QStringList{"tab:billing", "search"}));
  }
}

TEST(AccountPoster, BuildingBlocks) {
  PosterRecorder recorder;
  ShownPoster shown(recorder.inputs(guestSnapshot(), std::nullopt, QStringLiteral("security")), QSize(1536, 1024));

  // Only the active tab is accent and underlined.
  for (const AccountCenterTab& tab : AccountCenterInformationArchitecture::tabs()) {
    QWidget* view = shown.find(QStringLiteral("account-poster-tab-") + tab.slug);
    ASSERT_NE(view, nullptr);
    // Exactly one slug matches, so the loop checks the selected state and the colour of the active
    // tab as well as their absence on the others.
    const bool active = tab.slug == QLatin1String("security");
    EXPECT_EQ(view->property("selected").toBool(), active) << tab.slug.toStdString();
    EXPECT_EQ(view->findChild<PosterLine*>()->color(), active ? account_poster::kAccent : account_poster::kSecondary)
        << tab.slug.toStdString();
  }

  auto* bell = shown.find<QAbstractButton>(QStringLiteral("account-poster-notifications"));
  ASSERT_NE(bell, nullptr);
  EXPECT_FALSE(bell->isEnabled());
  EXPECT_EQ(bell->toolTip(), QStringLiteral("Notifications"));
  // The button is disabled, so the click must leave the recorder empty. It also must not fall
  // through to something else that records a call.
  shown.clickDrawn(bell);
  EXPECT_TRUE(recorder.calls.isEmpty()) << recorder.calls.join(',').toStdString();

  int taps = 0;
  // An empty std::function stands for a row with no action. The chevron has to follow from that
  // alone, since nothing else differs between the two cases.
  const struct {
    const char* name;
    std::function<void()> tap;
    bool chevron;
    int taps;
  } rows[] = {{"without a tap action", {}, false, 0}, {"with one", [&taps] { ++taps; }, true, 1}};
  for (const auto& c : rows) {
    SCOPED_TRACE(c.name);
    // The counter is captured by reference and shared by both cases, so it is reset before each
    // one.
    taps = 0;
    PosterRow row(
        {QStringLiteral("openai"), QStringLiteral("OpenAI"), AccountRowStatus::unknown, std::nullopt, 30, c.tap});
    row.resize(220, 30);
    EXPECT_EQ(row.objectName(), QStringLiteral("account-poster-row-openai"));
    EXPECT_EQ(row.hasChevron(), c.chevron);
    EXPECT_EQ(row.findChild<QWidget*>(QStringLiteral("account-poster-chevron")) != nullptr, c.chevron);
    EXPECT_EQ(row.height(), 30);
    click(&row);
    EXPECT_EQ(taps, c.taps);
  }

  int pressed = 0;
  // A button given an empty callback must disable itself, so a caller need not switch it off
  // separately.
  PosterActionButton without(QStringLiteral("Manage"), {});
  PosterActionButton with(QStringLiteral("Manage"), [&pressed] { ++pressed; });
  EXPECT_FALSE(without.isEnabled());
  EXPECT_TRUE(with.isEnabled());
  with.resize(160, 26);
  click(&with);
  EXPECT_EQ(pressed, 1);

  // The cloud glyph is the fallback for an unknown id and also for listed entries without a logo,
  // such as blender. The accessible name then says the icon is unavailable instead of naming the
  // provider.
  const struct {
    const char* id;
    bool cloud;
    const char* name;
  } marks[] = {{"no-such-provider", true, "Provider icon unavailable"},
               {"blender", true, "Provider icon unavailable"},
               {"local-storage", true, "Provider icon unavailable"},
               {"gitlab", false, "GitLab icon"},
               {"google_drive", false, "Google Drive icon"}};
  for (const auto& c : marks) {
    SCOPED_TRACE(c.id);
    // The mark comes back without a parent, so the test has to own and delete it.
    std::unique_ptr<QWidget> mark(posterProviderMark(QString::fromLatin1(c.id), QSize(24, 20)));
    EXPECT_EQ(posterMarkShowsCloudGlyph(mark.get()), c.cloud);
    EXPECT_EQ(mark->findChild<BrandLogo*>() != nullptr, !c.cloud);
    EXPECT_EQ(mark->accessibleName(), QString::fromUtf8(c.name));
  }

  // Values below 1024 are written as whole bytes, larger ones with one decimal: 1536 / 1024 gives
  // "1.5 KB". TB is the last unit, so 2^50 bytes stays at "1024.0 TB" and does not move up.
  const struct {
    std::int64_t bytes;
    const char* text;
  } sizes[] = {
      {0, "0 B"}, {1023, "1023 B"}, {1536, "1.5 KB"}, {1048576, "1.0 MB"}, {std::int64_t(1) << 50, "1024.0 TB"}};
  for (const auto& c : sizes) EXPECT_EQ(accountPosterBytes(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

// A wide wordmark keeps its shape and stays readable in the rows' and the
// tiles' slots; a square mark keeps the box it is given.
TEST(AccountPoster, ProviderMarksKeepTheirShapeAndAReadableHeight) {
  // The box is what the caller asks for and the slot is what the mark takes. A wordmark of 288 to
  // 65 fitted into a width of 50 is about 50 / 4.43 = 11.3 high, hence the minimum of 11. In a
  // slot 24 wide it would be only about 5.
  const struct {
    const char* id;
    QSize box;
    QSize slot;
    double aspect;  // of the drawn mark, width to height
    int minHeight;
  } cases[] = {{"gemini", {24, 20}, {50, 20}, 288.0 / 65, 11},
               {"gemini", {26, 24}, {50, 24}, 288.0 / 65, 11},
               {"google_drive", {24, 20}, {24, 20}, 1, 14}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " in " + std::to_string(c.box.width()));
    std::unique_ptr<QWidget> mark(posterProviderMark(QString::fromLatin1(c.id), c.box));
    mark->show();
    drainEvents();
    EXPECT_EQ(mark->size(), c.slot);
    QImage image(mark->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Drawing just the children leaves out the widget's own background, so pixels outside the logo
    // stay transparent and the scan below measures the logo and not the slot.
    mark->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QRect drawn;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        // Grows the bounding box by each pixel that is more than half opaque. Faint edge pixels
        // from smoothing are left out, as they would distort the measured shape.
        if (qAlpha(image.pixel(x, y)) > 128) drawn |= QRect(x, y, 1, 1);
      }
    }
    EXPECT_GE(drawn.height(), c.minHeight);
    // The tolerance absorbs rounding to whole pixels: 50 by 11 gives 4.55 and 50 by 12 gives 4.17,
    // both within 12 percent of 4.43.
    EXPECT_NEAR(double(drawn.width()) / drawn.height(), c.aspect, c.aspect * 0.12);
  }
}

// Beside square marks and wordmarks alike, the labels of one list start on
// one line, and every quick-connect tile has the room to write its status
// word at its size, at the design size and in a 1280-wide window.
TEST(AccountPoster, ListLabelsLineUpAndTileStatusWordsKeepTheirSize) {
  for (const QSize size : {QSize(1536, 1024), QSize(1280, 800)}) {
    SCOPED_TRACE(size.width());
    PosterRecorder recorder;
    ShownPoster shown(recorder.inputs(guestSnapshot(), std::nullopt), size);
    for (const char* card : {"api-providers", "api-keys", "creative-tools", "developer-tools", "payment-methods",
                             "connected-services", "authentication"}) {
      QWidget* panel = shown.find(QStringLiteral("account-poster-card-") + QLatin1String(card));
      ASSERT_NE(panel, nullptr) << card;
      // Label positions are collected as a set in panel coordinates, so aligned rows collapse to a
      // single value. A panel with no rows gives an empty set and fails too.
      QSet<int> starts;
      QStringList where;
      for (PosterRow* row : panel->findChildren<PosterRow*>()) {
        auto* label = row->findChild<PosterLine*>();
        starts << label->mapTo(panel, QPoint(0, 0)).x();
        where << QStringLiteral("%1 at %2").arg(label->text()).arg(label->mapTo(panel, QPoint(0, 0)).x());
      }
      EXPECT_EQ(starts.size(), 1) << card << ": " << where.join(", ").toStdString();
    }
    for (const char* id :
         {"google_drive", "github", "discord", "onedrive", "dropbox", "figma", "openai", "gemini", "notion"}) {
      auto* status = shown.find(QStringLiteral("account-poster-tile-") + QLatin1String(id))
                         ->findChild<PosterStatusMark*>();
      // The size hint is the room the word asks for at its normal size; a narrower mark could not
      // show it in full.
      EXPECT_GE(status->width(), status->sizeHint().width()) << id;
    }
  }
}

TEST(AccountPoster, SummaryRail) {
  QList<QPair<QString, std::int64_t>> seven;
  // The values run from 700 down to 100 and add up to 2800, so the first shares are 700 / 2800 =
  // 25% and 600 / 2800 = 21.4%, shown as 21%.
  for (int i = 0; i < 7; ++i) seven.append({QStringLiteral("Category %1").arg(i), 700 - i * 100});
  const struct {
    const char* name;
    std::optional<AccountOperationalMetrics> metrics;
    QString message;  // empty when the bars show
    QString total;
    // The amount 1.005 is stored as a double slightly below that value, so plain two-decimal
    // formatting would give 1.00. The expected "$1.01" requires rounding that makes up for this.
    QString cost;
    int segments;
    // The legend stops at five shares although the donut draws all seven segments. Shares are
    // listed largest first, and each is rounded by itself: 7 of 8 is 87.5% and 1 of 8 is 12.5%,
    // giving 88% and 13%, which need not add up to 100.
    QStringList legend;  // the shares, or the storage message
  } cases[] = {
      {"no metrics",
       std::nullopt,
       "Open a project to see its AI usage.",
       "—",
       "—",
       0,
       {"No project storage measured yet."}},
      {"no tokens",
       posterMetrics(0, 0, 0, {}),
       "No AI usage recorded this month.",
       "0",
       "$0.00",
       0,
       {"No project storage measured yet."}},
      {"seven categories",
       posterMetrics(1'200'000, 34'567, 1.005, seven),
       "",
       "1,234,567",
       "$1.01",
       7,
       {"25%", "21%", "18%", "14%", "11%"}},
      {"halves round away from zero",
       posterMetrics(1, 0, 0, {{"Images", 1}, {"Database", 7}}),
       "",
       "1",
       "$0.00",
       2,
       {"88%", "13%"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PosterRecorder recorder;
    ShownPoster shown(recorder.inputs(guestSnapshot(), c.metrics), QSize(1536, 1024));
    auto* message = shown.find<PosterLine>(QStringLiteral("account-poster-usage-message"));
    // The message widget exists even while the bars are shown, so its text counts only when it is
    // visible. The message and the bars must never appear together.
    EXPECT_EQ(message->isVisibleTo(&shown.poster) ? message->text() : QString(), c.message);
    EXPECT_EQ(shown.poster.usageBars()->isVisibleTo(&shown.poster), c.message.isEmpty());
    EXPECT_EQ(shown.line(QStringLiteral("account-poster-total-usage")), c.total);
    EXPECT_EQ(shown.line(QStringLiteral("account-poster-estimated-cost")), c.cost);
    const QList<PosterDonutChart::Segment> segments = shown.poster.donut()->segments();
    ASSERT_EQ(segments.size(), c.segments);
    QStringList legend;
    // The storage message is looked up as optional, since it is expected only without measured
    // storage. Putting it in the same list as the shares also proves that the two do not appear
    // side by side.
    if (auto* empty = shown.find<PosterLine>(QStringLiteral("account-poster-storage-message"))) legend << empty->text();
    for (auto* share : shown.poster.stack()->findChildren<PosterLine*>(QStringLiteral("account-poster-legend-share"))) {
      legend << share->text();
    }
    EXPECT_EQ(legend, c.legend);
    if (c.segments == 7) {
      // The palette has five colours and then starts over, so the sixth segment reuses the first
      // colour and the seventh the second.
      EXPECT_EQ(segments[5].color, segments[0].color);
      EXPECT_EQ(segments[6].color, segments[1].color);
      EXPECT_NE(segments[4].color, segments[0].color);
      // The ring starts at minus a quarter turn, each segment begins where the one before ends,
      // and the sweeps close the full circle without a gap or overlap.
      EXPECT_NEAR(segments[0].startRadians, -std::numbers::pi / 2, 1e-9);
      EXPECT_NEAR(segments[1].startRadians, segments[0].startRadians + segments[0].sweepRadians, 1e-9);
      double sweep = 0;
      for (const auto& segment : segments) sweep += segment.sweepRadians;
      EXPECT_NEAR(sweep, 2 * std::numbers::pi, 1e-9);
    }
  }

  // One prompt token: the prompt bar spans the height above the base line.
  PosterUsageBarsChart bars;
  // The bar width is a fifth of the chart, 300 / 5 = 60, and the lower 14 of the 114 units lie
  // below the base line. The first bar starts at 0.75 * 60 = 45 and the second at 165, one bar
  // width after the first ends at 105.
  bars.resize(300, 114);
  bars.setCounts(1, 0);
  EXPECT_EQ(bars.barRect(0), QRectF(0.75 * 60, 0, 60, 100));
  // A zero count gives a bar without height, yet it keeps its horizontal place.
  EXPECT_EQ(bars.barRect(1).height(), 0);
  EXPECT_EQ(bars.barRect(1).left(), 2.75 * 60);
}

TEST(AccountPoster, QuickActionsReactExceptSyncNow) {
  PosterRecorder recorder;
  ShownPoster shown(recorder.inputs(guestSnapshot(), std::nullopt), QSize(1536, 1024));
  for (const char* title : {"Sync Now", "Backup Project", "Manage API Keys", "Invite Team Member", "Go to Marketplace",
                            "Account Settings"}) {
    auto* entry = shown.find<PosterTapArea>(QStringLiteral("account-poster-action-") + QLatin1String(title));
    ASSERT_NE(entry, nullptr) << title;
    // Sync Now is clicked first and must add nothing, so the expected list below holds five
    // entries for six clicks.
    shown.clickDrawn(entry);
  }
  EXPECT_EQ(recorder.calls,
            (QStringList{"backup", "tab:api_keys", "tab:team_collaboration", "marketplace", "settings"}));
  auto* sync = shown.find(QStringLiteral("account-poster-action-Sync Now"));
  EXPECT_EQ(sync->findChild<PosterGlyph*>()->color(), account_poster::kDisabled);
  EXPECT_EQ(sync->findChild<PosterLine*>()->color(), account_poster::kDisabled);
  // The earlier calls are dropped so that the plan card's click is compared on its own.
  recorder.calls.clear();
  shown.clickDrawn(shown.find(QStringLiteral("account-poster-card-action-plan")));
  EXPECT_EQ(recorder.calls, QStringList{"tab:billing"});
}

TEST(AccountPoster, ASecondBuildWithTheSameFiguresPaintsNeitherChartAgain) {
  const auto figures = posterMetrics(700, 300, 0.5, {{"Images", 600}, {"Database", 400}});
  PosterRecorder recorder;
  ShownPoster shown(recorder.inputs(guestSnapshot(), figures), QSize(1536, 1024));
  PosterUsageBarsChart* bars = shown.poster.usageBars();
  PosterDonutChart* donut = shown.poster.donut();
  // Both charts must have painted once before the counters are read, otherwise the first paint
  // could be mistaken for a repeat.
  ASSERT_TRUE(testing::waitUntil([&] { return bars->paintCount() > 0 && donut->paintCount() > 0; }));
  // Requests are counted apart from paints because Qt may merge several update requests into one
  // paint, which would hide a needless one.
  const int barRequests = bars->repaintRequests();
  const int donutRequests = donut->repaintRequests();
  // Only the grants and the tab change here. The chart pointers taken earlier are used again
  // afterwards, so setInputs has to keep the same chart widgets and not build new ones.
  shown.poster.setInputs(
      recorder.inputs(guestSnapshot({QStringLiteral("github")}), figures, QStringLiteral("billing")));
  drainEvents();
  EXPECT_EQ(bars->repaintRequests(), barRequests);
  EXPECT_EQ(donut->repaintRequests(), donutRequests);
  // Shows that the new inputs did take effect, so the unchanged counters can't come from an update
  // that was ignored.
  EXPECT_TRUE(shown.find(QStringLiteral("account-poster-tab-billing"))->property("selected").toBool());

  // One more completion token changes the bars and a new category list changes the donut. Each
  // must ask for exactly one repaint, already counted when setInputs returns.
  shown.poster.setInputs(recorder.inputs(guestSnapshot(), posterMetrics(700, 301, 0.5, {{"Images", 601}})));
  EXPECT_EQ(bars->repaintRequests(), barRequests + 1);
  EXPECT_EQ(donut->repaintRequests(), donutRequests + 1);
  const int painted = donut->paintCount();
  // A request alone is not enough: the donut must really be painted again once events are handled.
  ASSERT_TRUE(testing::waitUntil([&] { return donut->paintCount() > painted; }));
}

TEST(AccountPoster, ServicePanels) {
  const AuthSession emailSession(AuthStatus::authenticated, QStringLiteral("Rani Wulandari Putri"), std::nullopt, {},
                                 QStringLiteral("u-1"), QStringLiteral("rani@example.com"));
  const AccountCloudSnapshot emailSnapshot = AccountCloudSnapshot::localOnly({}, emailSession);
  const AccountCloudSnapshot blankName =
      AccountCloudSnapshot::localOnly({}, AuthSession(AuthStatus::guest, QStringLiteral("   ")));
  const struct {
    const char* name;
    AccountCloudSnapshot snapshot;
    // One action drives both the edit button and the add-method button, so they are enabled or
    // disabled together and an active session records "profile" twice.
    bool profileActs;
    QString email;
    QString initials;
  } profiles[] = {
      {"guest", guestSnapshot(), true, "No email on this session", "G"},
      {"e-mail sign-in connected", emailSnapshot, false, "rani@example.com", "RW"},
      {"blank name", blankName, true, "No email on this session", "?"},
  };
  for (const auto& c : profiles) {
    SCOPED_TRACE(c.name);
    PosterRecorder recorder;
    ShownPoster shown(recorder.inputs(c.snapshot, std::nullopt), QSize(1536, 1024));
    auto* edit = shown.find<QAbstractButton>(QStringLiteral("account-poster-edit-profile"));
    auto* add = shown.find<QAbstractButton>(QStringLiteral("account-poster-add-method"));
    EXPECT_EQ(edit->isEnabled(), c.profileActs);
    EXPECT_EQ(add->isEnabled(), c.profileActs);
    shown.clickDrawn(edit);
    shown.clickDrawn(add);
    EXPECT_EQ(recorder.calls, c.profileActs ? QStringList({"profile", "profile"}) : QStringList());
    EXPECT_EQ(shown.line(QStringLiteral("account-poster-email")), c.email);
    EXPECT_EQ(shown.find(QStringLiteral("account-poster-avatar"))->accessibleName(), c.initials);
  }
  // Initials come from the first two words in upper case. Extra spaces make no empty words, and
  // the third name is dropped.
  EXPECT_EQ(accountPosterInitials(QStringLiteral(" ada  lovelace byron ")), QStringLiteral("AL"));

  // Drive follows the "google-drive" service; the rest follow the grants.
  AccountCloudSnapshot driveService = guestSnapshot();
  // The list is changed as a local copy, and withServices returns a snapshot that carries it. The
  // service id has a hyphen, while the tile and the grant use "google_drive" with an underscore.
  QList<AccountCloudService> services = driveService.services();
  for (AccountCloudService& service : services) {
    if (service.id == QLatin1String("google-drive")) service.state = AccountCloudConnectionState::connected;
  }
  driveService = driveService.withServices(services);
  AccountCloudSnapshot grants = guestSnapshot(
      {QStringLiteral("github"), QStringLiteral("google_drive"), QStringLiteral("discord"), QStringLiteral("mega")});
  // Putting back the services of a guest without grants leaves only the grants to differ. The
  // google_drive grant must then fail to light the Drive tile, while github and discord light
  // theirs.
  grants = grants.withServices(guestSnapshot().services());
  const struct {
    const char* name;
    AccountCloudSnapshot snapshot;
    QStringList connectedTiles;
    QString githubRow;
  } tiles[] = {
      {"drive service only", driveService, {"google_drive"}, "Not connected"},
      {"grants", grants, {"github", "discord"}, "Connected"},
  };
  for (const auto& c : tiles) {
    SCOPED_TRACE(c.name);
    PosterRecorder recorder;
    ShownPoster shown(recorder.inputs(c.snapshot, std::nullopt), QSize(1536, 1024));
    // Filled in the order of the ids below, so the expected lists in the table must keep that
    // order.
    QStringList connected;
    for (const char* id :
         {"google_drive", "github", "discord", "onedrive", "dropbox", "figma", "openai", "gemini", "notion"}) {
      QWidget* tile = shown.find(QStringLiteral("account-poster-tile-") + QLatin1String(id));
      ASSERT_NE(tile, nullptr) << id;
      if (statusIn(tile) == QLatin1String("Connected")) connected << QString::fromLatin1(id);
      shown.clickDrawn(tile);
    }
    EXPECT_EQ(connected, c.connectedTiles);
    EXPECT_EQ(statusIn(shown.find(QStringLiteral("account-poster-card-developer-tools"))
                           ->findChild<QWidget*>(QStringLiteral("account-poster-row-github"))),
              c.githubRow);
    // The second case grants mega, yet its rows and its usage entry must still read as not
    // connected.
    for (QWidget* mega : shown.poster.stack()->findChildren<QWidget*>(QStringLiteral("account-poster-row-mega"))) {
      EXPECT_EQ(statusIn(mega), QStringLiteral("Not connected"));
    }
    EXPECT_EQ(statusIn(shown.find(QStringLiteral("account-poster-usage-mega"))), QStringLiteral("Not connected"));
    EXPECT_TRUE(recorder.calls.isEmpty()) << "quick-connect tiles never react";
  }

  // Local storage: "—" without figures, the total otherwise.
  const struct {
    std::optional<AccountOperationalMetrics> metrics;
    const char* shown;
  } local[] = {
      {std::nullopt, "—"}, {posterMetrics(0, 0, 0, {}), "0 B"}, {posterMetrics(0, 0, 0, {{"Images", 1536}}), "1.5 KB"}};
  for (const auto& c : local) {
    PosterRecorder recorder;
    ShownPoster shown(recorder.inputs(guestSnapshot(), c.metrics), QSize(1536, 1024));
    QWidget* row = shown.find(QStringLiteral("account-poster-usage-local-storage"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->findChild<PosterLine*>(QStringLiteral("account-poster-usage-value"))->text(),
              QString::fromUtf8(c.shown));
    EXPECT_EQ(statusIn(row), QStringLiteral("Local"));
  }

  // API provider and API key rows react; every other list row does not.
  PosterRecorder recorder;
  ShownPoster shown(recorder.inputs(guestSnapshot(), std::nullopt), QSize(1536, 1024));
  // A null call marks a row that must ignore clicks, and the same field decides whether a chevron
  // is expected.
  const struct {
    const char* card;
    const char* row;
    const char* call;
  } reacting[] = {{"api-providers", "openrouter", "ai-providers"},
                  {"api-keys", "discord", "tab:api_keys"},
                  {"connected-services", "dropbox", nullptr},
                  {"creative-tools", "blender", nullptr},
                  {"payment-methods", "kofi", nullptr},
                  {"authentication", "email", nullptr}};
  for (const auto& c : reacting) {
    SCOPED_TRACE(c.card);
    QWidget* card = shown.find(QStringLiteral("account-poster-card-") + QLatin1String(c.card));
    ASSERT_NE(card, nullptr);
    // The row is looked up inside its card because row names are built from the provider id, which
    // does not say which card the row is on.
    auto* row = card->findChild<PosterRow*>(QStringLiteral("account-poster-row-") + QLatin1String(c.row));
    ASSERT_NE(row, nullptr);
    // One poster serves all the cases, so calls left from the previous row have to be cleared
    // first.
    recorder.calls.clear();
    shown.clickDrawn(row);
    EXPECT_EQ(recorder.calls, c.call ? QStringList{QString::fromLatin1(c.call)} : QStringList());
    EXPECT_EQ(row->hasChevron(), c.call != nullptr);
  }
  // For a guest without grants this row shows a dash, not "Not connected": an unknown state is
  // kept apart from a known missing connection.
  EXPECT_EQ(statusIn(shown.find(QStringLiteral("account-poster-row-anthropic"))), QStringLiteral("—"));
  EXPECT_TRUE(posterMarkShowsCloudGlyph(shown.find(QStringLiteral("account-poster-card-creative-tools"))
                                            ->findChild<QWidget*>(QStringLiteral("account-poster-mark-blender"))));
}

}  // namespace
}  // namespace zelk::account
