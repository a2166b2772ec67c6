// The summary rail of the account overview poster: plan, credits, quick
// actions, this month's AI usage and the storage distribution with its legend.
#include "features/account/domain/account_center_formatting.h"
#include "features/account/presentation/account_overview_layout.h"
#include "features/account/presentation/account_overview_poster.h"
#include "features/account/presentation/account_poster_charts.h"
#include "features/account/presentation/account_poster_parts.h"
#include "features/poster/presentation/poster_panel.h"

#include <QGridLayout>
#include <QStackedLayout>

#include <algorithm>
#include <tuple>

namespace zelk::account {

namespace {

using namespace account_poster;
using Format = AccountCenterLocalizationFormatting;

}  // namespace

// Makes the list anew for every build(), so the rows hold the callbacks of the current inputs. An
// entry without an action still gets its row, drawn in the disabled colour; "Sync Now" is fixed in
// that state here, while the others depend on the inputs.
QWidget* AccountOverviewPoster::quickActions() {
  const struct {
    const char* icon;
    const char* title;
    const char* subtitle;
    std::function<void()> action;
  } entries[] = {
      {"account_sync", "Sync Now", "Synchronize all your data", {}},
      {"account_archive", "Backup Project", "Create a backup of your workspace", m_inputs.backup},
      {"account_key", "Manage API Keys", "View and rotate your API keys", goToTab(QStringLiteral("api_keys"))},
      {"account_person_add", "Invite Team Member", "Send an invitation to your team",
       goToTab(QStringLiteral("team_collaboration"))},
      {"account_storefront", "Go to Marketplace", "Discover plugins and integrations", m_inputs.marketplace},
      {"account_settings", "Account Settings", "Manage your preferences and security", m_inputs.settings},
  };
  auto* body = new QWidget;
  auto* layout = overviewColumn(body);
  for (const auto& entry : entries) {
    // An empty std::function converts to false, so this one test covers a missing callback as well
    // as a goToTab() that found no target.
    const bool live = static_cast<bool>(entry.action);
    auto* view = new PosterTapArea(entry.action);
    // The title also forms the object name, spaces included, as in "account-poster-action-Sync
    // Now". Rewording a title therefore changes the name by which the row can be found.
    view->setObjectName(QStringLiteral("account-poster-action-") + QString::fromLatin1(entry.title));
    view->setAccessibleName(QString::fromLatin1(entry.title));
    auto* line = overviewRow(view);
    line->setContentsMargins(2, 0, 0, 0);
    line->addWidget(new PosterGlyph(QString::fromLatin1(entry.icon), 18, live ? kAccent : kDisabled));
    line->addSpacing(10);
    auto* texts = overviewColumn();
    texts->addStretch(1);
    texts->addWidget(new PosterLine(QString::fromLatin1(entry.title), textStyle(11.5, live ? kPrimary : kDisabled)));
    texts->addWidget(new PosterLine(QString::fromLatin1(entry.subtitle), secondaryStyle().withSize(9)));
    texts->addStretch(1);
    line->addLayout(texts, 1);
    line->addWidget(new PosterGlyph(QStringLiteral("account_chevron"), 16, kSecondary));
    // Equal stretch divides the panel's height evenly among the rows.
    layout->addWidget(view, 1);
  }
  return body;
}

// Runs once, from the constructor, and creates the parts that outlive a rebuild: the charts, the
// figure lines and the slots for the plan button, quick actions and legend. Their members stay
// null until then, and build() and applyMetrics() use them without checking. Text that depends on
// the inputs is left for those two to set.
QWidget* AccountOverviewPoster::buildRail() {
  auto* rail = new QWidget;
  auto* layout = overviewColumn(rail);

  auto* heading = new QWidget;
  heading->setFixedHeight(30);
  auto* headingRow = overviewRow(heading, 8);
  headingRow->addWidget(new PosterGlyph(QStringLiteral("account_sparkle"), 16, kAccent));
  headingRow->addWidget(new PosterLine(QStringLiteral("ACCOUNT SUMMARY"), cardTitleStyle()), 1);
  layout->addWidget(heading);
  layout->addSpacing(6);

  // Plan.
  auto* plan = new QWidget;
  auto* planColumn = overviewColumn(plan);
  planColumn->addWidget(new PosterLine(QStringLiteral("PLAN"), secondaryStyle().withColor(kPrimary)));
  planColumn->addSpacing(6);
  auto* planRow = overviewRow(nullptr, 0);
  planRow->addWidget(new PosterGlyph(QStringLiteral("account_premium"), 44, kAccent));
  planRow->addSpacing(12);
  auto* planTexts = overviewColumn();
  planTexts->addStretch(1);
  planTexts->addWidget(new PosterLine(QStringLiteral("No plan connected"), textStyle(17, kPrimary, 600)));
  planTexts->addWidget(
      new PosterLine(QStringLiteral("Subscription details are not connected yet."), secondaryStyle(), 2));
  planTexts->addStretch(1);
  planRow->addLayout(planTexts, 1);
  planRow->addWidget(new PosterStatusMark(AccountRowStatus::notConnected));
  planColumn->addLayout(planRow, 1);
  // Only the button is replaced on a rebuild; the plan texts around it are constant and stay.
  m_planActionSlot = overviewSlotView(QStringLiteral("account-poster-plan-action"));
  planColumn->addWidget(m_planActionSlot);
  auto* planPanel = new PosterPanel(std::nullopt, plan);
  planPanel->setObjectName(QStringLiteral("account-poster-card-plan"));
  // The cards above the storage panel have fixed heights. With the heading and the gaps they take
  // 30 + 6 + 150 + 10 + 176 + 10 + 258 + 10 + 176 + 10 = 836 of the rail's 994 units, so raising
  // one of them shrinks the storage panel.
  planPanel->setFixedHeight(150);
  layout->addWidget(planPanel);
  layout->addSpacing(10);

  // Credits: fixed tiles, no balance is read.
  auto* credits = new QGridLayout;
  credits->setContentsMargins(0, 0, 0, 0);
  credits->setSpacing(6);
  const struct {
    const char* icon;
    const char* label;
  } tiles[] = {{"account_sparkle", "AI Credits"},
               {"account_sun", "Render Credits"},
               {"account_cloud", "Cloud Storage"},
               {"account_group", "Team Seats"}};
  int index = 0;
  for (const auto& tile : tiles) {
    auto* box = overviewFramedBox(5, false);
    box->setObjectName(QStringLiteral("account-poster-credit-") + QString::fromLatin1(tile.label));
    auto* inner = overviewRow(box, 8);
    inner->setContentsMargins(8, 8, 8, 8);
    inner->addWidget(new PosterGlyph(QString::fromLatin1(tile.icon), 22, kAccent));
    auto* texts = overviewColumn();
    texts->addStretch(1);
    texts->addWidget(new PosterLine(QString::fromLatin1(tile.label), secondaryStyle(), 1, true));
    texts->addWidget(new PosterLine(QStringLiteral("—"), textStyle(16, kPrimary, 600), 1, true));
    texts->addWidget(new PosterLine(QStringLiteral("Not connected"), secondaryStyle().withSize(8.5), 1, true));
    texts->addStretch(1);
    inner->addLayout(texts, 1);
    // Fills two columns row by row: indexes 0 and 1 land in row 0, indexes 2 and 3 in row 1.
    credits->addWidget(box, index / 2, index % 2);
    ++index;
  }
  auto* creditsPanel = new PosterPanel(QStringLiteral("Credits & Tokens"), overviewBodyOf(credits));
  creditsPanel->setObjectName(QStringLiteral("account-poster-card-credits"));
  creditsPanel->setFixedHeight(176);
  layout->addWidget(creditsPanel);
  layout->addSpacing(10);

  // The slot itself is the panel's body, so build() can change the rows without touching the
  // panel.
  m_quickActionsSlot = overviewSlotView(QStringLiteral("account-poster-quick-actions"));
  auto* actionsPanel = new PosterPanel(QStringLiteral("Quick Actions"), m_quickActionsSlot);
  actionsPanel->setObjectName(QStringLiteral("account-poster-card-quick-actions"));
  actionsPanel->setFixedHeight(258);
  layout->addWidget(actionsPanel);
  layout->addSpacing(10);

  // AI usage: the chart or its message above the two figures.
  auto* usage = new QWidget;
  auto* usageColumn = overviewColumn(usage);
  auto* chartArea = new QWidget;
  // Shows either the chart or the message, never both. applyMetrics() reaches this layout through
  // the parent of m_bars and casts it without a check, so the chart must stay a direct child of
  // chartArea and the layout must stay a QStackedLayout.
  auto* chartStack = new QStackedLayout(chartArea);
  m_bars = new PosterUsageBarsChart;
  m_usageMessageView = new QWidget;
  auto* messageColumn = overviewColumn(m_usageMessageView);
  m_usageMessage = new PosterLine(QString(), secondaryStyle(), 2, false, Qt::AlignHCenter);
  m_usageMessage->setObjectName(QStringLiteral("account-poster-usage-message"));
  messageColumn->addStretch(1);
  messageColumn->addWidget(m_usageMessage);
  messageColumn->addStretch(1);
  chartStack->addWidget(m_bars);
  chartStack->addWidget(m_usageMessageView);
  usageColumn->addWidget(chartArea, 1);
  usageColumn->addSpacing(6);
  auto* figures = overviewRow(nullptr, 0);
  // Each tuple carries the address of a member, so the loop can store the new line in m_totalUsage
  // or m_estimatedCost as well as lay it out.
  for (auto [label, value, key] : {std::tuple{"Total Usage", &m_totalUsage, "account-poster-total-usage"},
                                   {"Estimated Cost", &m_estimatedCost, "account-poster-estimated-cost"}}) {
    auto* figure = overviewColumn();
    figure->addWidget(new PosterLine(QString::fromLatin1(label), secondaryStyle()));
    *value = new PosterLine(QStringLiteral("—"), textStyle(15, kPrimary, 600));
    (*value)->setObjectName(QString::fromLatin1(key));
    figure->addWidget(*value);
    figures->addLayout(figure, 1);
  }
  usageColumn->addLayout(figures);
  auto* usagePanel = new PosterPanel(QStringLiteral("AI Usage This Month"), usage);
  usagePanel->setObjectName(QStringLiteral("account-poster-card-ai-usage"));
  usagePanel->setFixedHeight(176);
  layout->addWidget(usagePanel);
  layout->addSpacing(10);

  // Storage distribution: the donut as a square of the inner height.
  class SquareRow final : public QWidget {
   public:
    // There is no layout here, so the two widgets are parented by hand; that makes the row own
    // them and resizeEvent() place them.
    SquareRow(PosterDonutChart* donut, QWidget* legend) : m_donut(donut), m_legend(legend) {
      donut->setParent(this);
      legend->setParent(this);
    }

   protected:
    void resizeEvent(QResizeEvent*) override {
      // The shorter side keeps the donut square. In a row of 320 by 100 it gets 100 by 100, and
      // the legend starts at 114 with a width of 206.
      const int side = std::min(height(), width());
      m_donut->setGeometry(0, 0, side, side);
      // The legend's width is held at zero or more, since a row barely wider than the donut would
      // otherwise give a negative one: 100 by 100 leaves -14.
      m_legend->setGeometry(side + 14, 0, std::max(0, width() - side - 14), height());
    }

   private:
    PosterDonutChart* m_donut;
    QWidget* m_legend;
  };
  m_donut = new PosterDonutChart;
  m_legendSlot = overviewSlotView(QStringLiteral("account-poster-storage-legend"));
  auto* storagePanel = new PosterPanel(QStringLiteral("Storage Distribution"), new SquareRow(m_donut, m_legendSlot));
  storagePanel->setObjectName(QStringLiteral("account-poster-card-storage-distribution"));
  // The only card with stretch, so it takes whatever height the fixed ones leave.
  layout->addWidget(storagePanel, 1);
  return rail;
}

// Worded as the summary's figure cards say it while the figures load or
// after they failed.
QString AccountOverviewPoster::figuresMissingText(const QString& noProject, const QString& loading) const {
  // Both callers ask only when there are no metrics. They bring their own wording for the loading
  // and no-project cases, while the failure text is shared. `settled` leaves the switch and
  // returns `noProject`.
  switch (m_inputs.figuresPhase) {
    case PosterFiguresPhase::loading:
      return loading;
    case PosterFiguresPhase::failed:
      return QStringLiteral("Could not read active project metrics. Retry after checking the project session.");
    case PosterFiguresPhase::settled:
      break;
  }
  return noProject;
}

// Writes the current figures into the rail's lasting widgets. Missing metrics and metrics of zero
// are kept apart throughout: the first shows dashes and the reason from figuresMissingText(), the
// second real figures with a "nothing recorded" message.
void AccountOverviewPoster::applyMetrics() {
  const std::optional<AccountOperationalMetrics>& metrics = m_inputs.metrics;
  const std::int64_t tokens = metrics ? metrics->promptTokensThisMonth + metrics->completionTokensThisMonth : 0;
  // Finds the stacked layout that buildRail() put around the chart, as no member holds it.
  auto* chartStack = static_cast<QStackedLayout*>(m_bars->parentWidget()->layout());
  // With no tokens there are no bars worth showing, so zero usage takes the message branch even
  // though metrics exist.
  if (metrics && tokens != 0) {
    m_bars->setCounts(metrics->promptTokensThisMonth, metrics->completionTokensThisMonth);
    chartStack->setCurrentWidget(m_bars);
  } else {
    m_usageMessage->setText(metrics ? QStringLiteral("No AI usage recorded this month.")
                                    : figuresMissingText(QStringLiteral("Open a project to see its AI usage."),
                                                         QStringLiteral("Loading usage from the active project...")));
    chartStack->setCurrentWidget(m_usageMessageView);
  }
  // Depends on metrics alone, so a month without usage shows a formatted zero here while the chart
  // area shows its message.
  m_totalUsage->setText(metrics ? Format::groupedInteger(tokens) : QStringLiteral("—"));
  m_estimatedCost->setText(metrics ? QStringLiteral("$") + formatFixedDecimal(metrics->costThisMonth, 2)
                                   : QStringLiteral("—"));

  // A copy, because the sort below reorders it and the inputs must keep their own order.
  QList<QPair<QString, std::int64_t>> entries =
      metrics ? metrics->storageBytesByCategory : QList<QPair<QString, std::int64_t>>{};
  // Largest first. The stable sort keeps equal sizes in their incoming order, so tied categories
  // do not trade places and colours between updates: A 10, B 30, C 10 becomes B, A, C.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::int64_t total = 0;
  QList<double> values;
  for (const auto& entry : entries) {
    total += entry.second;
    values.append(static_cast<double>(entry.second));
  }
  // The donut receives all values in sorted order, and the legend below walks the same list, so
  // row i and value i share an index.
  m_donut->setValues(values);

  auto* legend = new QWidget;
  auto* lines = overviewColumn(legend);
  // Covers missing metrics, an empty list and categories that are all zero, and keeps the share
  // below from dividing by zero.
  if (total == 0) {
    lines->addStretch(1);
    auto* empty = new PosterLine(
        metrics ? QStringLiteral("No project storage measured yet.")
                : figuresMissingText(QStringLiteral("No project storage measured yet."),
                                     QStringLiteral("Indexing storage for the active project...")),
        secondaryStyle(), 3);
    empty->setObjectName(QStringLiteral("account-poster-storage-message"));
    lines->addWidget(empty);
    lines->addStretch(1);
  } else {
    lines->addStretch(1);
    // Lists the five largest at most, while `total` still counts all of them. The shares shown can
    // thus add up to less than 100: sizes 40, 20, 15, 10, 8 and 7 list 93 percent.
    for (qsizetype i = 0; i < std::min<qsizetype>(5, entries.size()); ++i) {
      auto* entry = new QWidget;
      entry->setObjectName(QStringLiteral("account-poster-legend-row"));
      entry->setFixedHeight(18);
      auto* line = overviewRow(entry, 8);
      auto* dot = new PosterCell(nullptr, 4);
      // The colour is chosen by position, not by category, so a category that changes rank also
      // changes colour.
      dot->setFill(PosterDonutChart::colorAt(i));
      dot->setBorder(Qt::transparent);
      dot->setFixedSize(8, 8);
      line->addWidget(dot);
      line->addWidget(new PosterLine(entries[i].first, textStyle(10.5)), 1);
      // Converting to double before multiplying avoids integer overflow on large byte counts and
      // keeps the fraction: 300 of 1200 gives 25.
      const double share = static_cast<double>(entries[i].second) * 100 / static_cast<double>(total);
      auto* percent = new PosterLine(formatFixedDecimal(share, 0) + QLatin1Char('%'), secondaryStyle());
      percent->setObjectName(QStringLiteral("account-poster-legend-share"));
      line->addWidget(percent);
      lines->addWidget(entry);
    }
    lines->addStretch(1);
  }
  // The legend is made anew because its number of rows varies; the donut next to it stays and only
  // gets new values.
  fillOverviewSlot(m_legendSlot, legend);
}

}  // namespace zelk::account
