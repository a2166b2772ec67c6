/*
 * Turns the state of a metrics load into one message for each of two cards, and shows each message
 * beside a small chart. setState() derives the texts and optional figures once and hands them to
 * both cards; each card stores what its chart needs and passes it on with the current theme
 * colours. A theme change re-enters at refreshChart() with the stored figures. The charts compare
 * new inputs with the last ones and ask for a repaint only on a difference.
 */
#include "features/account/presentation/operational_metrics_cards.h"

#include "design_system/zelk_theme_context.h"
#include "features/account/domain/account_center_accessibility.h"
#include "features/account/domain/account_center_formatting.h"
#include "shared/widgets/wrap_layout.h"

#include <QBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zelk::account {

namespace {

using Format = AccountCenterLocalizationFormatting;

// Angles here start at twelve o'clock, a quarter turn before zero, and grow clockwise;
// paintEvent() converts them to Qt's direction.
constexpr double kTopRadians = -1.570796;
constexpr double kTurnRadians = 6.283185;

QList<quint32> rgba(const QList<QColor>& colors) {
  QList<quint32> out;
  for (const QColor& color : colors) out.append(color.rgba());
  return out;
}

QString chartDescription(const QString& message, const QString& title) {
  return AccountCenterAccessibility::chartTextAlternative(message.split(QLatin1Char('\n')), title);
}

}  // namespace

// There are two levels of absence: a null pointer means no value is held, while an empty optional
// is a value that says there are no metrics. Loading and error texts appear only in the first
// case, so figures already held stay visible during a reload or after a failure.
OperationalMetricsMessages operationalMetricsMessages(const MetricsState& state) {
  const std::optional<AccountOperationalMetrics>* value = state.valueOrNull();
  if (state.isLoading() && value == nullptr) {
    return {QStringLiteral("Loading usage from the active project..."),
            QStringLiteral("Indexing storage for the active project..."), std::nullopt};
  }
  if (state.hasError() && value == nullptr) {
    const QString failed =
        QStringLiteral("Could not read active project metrics. Retry after checking the project session.");
    return {failed, failed, std::nullopt};
  }
  if (value == nullptr || !value->has_value()) {
    return {QStringLiteral("Open a project to inspect locally recorded AI usage."),
            QStringLiteral("Open a project to inspect its local storage distribution."), std::nullopt};
  }
  const AccountOperationalMetrics& metrics = **value;
  // Prompt and completion tokens are shown as one sum: 1200 and 300 are formatted as 1500. The
  // line break matters beyond layout, as chartDescription() splits the message there.
  const QString usage = Format::groupedInteger(metrics.promptTokensThisMonth + metrics.completionTokensThisMonth) +
                        QStringLiteral(" tokens\n$") + Format::formatMoney(metrics.costThisMonth) +
                        QStringLiteral(" estimated");
  return {usage, storageMessage(metrics), metrics};
}

QString storageMessage(const AccountOperationalMetrics& metrics) {
  // Returning here means no share is ever asked of a zero or negative total.
  if (metrics.totalStorageBytes < 1) return QStringLiteral("0 B indexed\nNo project files were found.");
  QList<QPair<QString, std::int64_t>> entries = metrics.storageBytesByCategory;
  // Sorts a copy, largest first, leaving the metrics in the order the donut uses. Being stable, it
  // keeps categories of equal size in their given order.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  QStringList lines{Format::storageUnits(metrics.totalStorageBytes) + QStringLiteral(" indexed")};
  for (const auto& [label, bytes] : entries) {
    lines << label + QLatin1Char(' ') +
                 Format::percentLabel(Format::sharePercent(static_cast<double>(bytes), metrics.totalStorageBytes));
  }
  return lines.join(QLatin1Char('\n'));
}

// The prompt's part of all tokens, from 0 to 1 for non-negative counts: 300 prompt and 100
// completion tokens give 0.75. Missing metrics or a total of zero give 0. The casts come before
// the division, which in integers would drop the fraction.
double promptShare(const std::optional<AccountOperationalMetrics>& metrics) {
  if (!metrics) return 0;
  const std::int64_t total = metrics->promptTokensThisMonth + metrics->completionTokensThisMonth;
  if (total <= 0) return 0;
  return static_cast<double>(metrics->promptTokensThisMonth) / static_cast<double>(total);
}

UsageCompositionChart::UsageCompositionChart(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("account-ai-usage-chart"));
  setFixedHeight(72);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void UsageCompositionChart::setInputs(double share, const QColor& fill, const QColor& track) {
  // The signature covers the two colours alone, so the share is compared separately below.
  const QStringList signature = AccountCenterPerformanceResilience::chartPalette({fill.rgba()}, track.rgba(), {});
  // A share that is not a number never equals the last one, so it repaints.
  const bool changed = !(share == m_share) || signature != m_signature;
  m_share = share;
  m_fill = fill;
  m_track = track;
  m_signature = signature;
  if (changed) update();
}

void UsageCompositionChart::paintEvent(QPaintEvent*) {
  ++m_paints;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double w = width();
  const double baseline = height() - 12;
  painter.setPen(QPen(m_track, 2));
  painter.drawLine(QPointF(0, baseline), QPointF(w, baseline));
  // NaN has to be caught first, because std::clamp would hand it back unchanged.
  const double share = std::isnan(m_share) ? 0 : std::clamp(m_share, 0.0, 1.0);
  // Only the horizontal position carries the share; the peak's height is constant. At a width of
  // 200, a share of 0.75 puts the dot at (150, 12), above a baseline at 60 in the 72 pixel high
  // chart.
  const QPointF peak(w * share, 12);
  painter.setPen(QPen(m_fill, 4, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(0, baseline), peak);
  painter.setPen(Qt::NoPen);
  painter.setBrush(m_fill);
  painter.drawEllipse(peak, 4, 4);
}

StorageDonutChart::StorageDonutChart(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("account-storage-donut"));
  setFixedSize(68, 68);
}

void StorageDonutChart::setInputs(const QList<double>& values, const QList<QColor>& colors, const QColor& track) {
  // Built from everything the donut draws, so an equal signature means the repaint can be skipped.
  const QStringList signature = AccountCenterPerformanceResilience::chartPalette(rgba(colors), track.rgba(), values);
  m_values = values;
  m_colors = colors;
  m_track = track;
  if (signature == m_signature) return;
  m_signature = signature;
  update();
}

// Lays the slices end to end from the top. Values 30 and 10 sum to 40: the first sweeps three
// quarters of a turn, about 4.712, from -1.571 to 3.142, and the second fills the last quarter.
QList<StorageDonutChart::Segment> StorageDonutChart::segments() const {
  double sum = 0;
  for (double value : m_values) sum += value;
  QList<Segment> out;
  // Guards both the division by the sum and the remainder by the colour count below. With no
  // segments, the bare track ring is what remains visible.
  if (sum <= 0 || m_colors.isEmpty()) return out;
  double start = kTopRadians;
  for (qsizetype i = 0; i < m_values.size(); ++i) {
    const double sweep = m_values[i] / sum * kTurnRadians;
    // Colours repeat when there are more values than colours: with five colours, the sixth value
    // takes the first again.
    out.append({start, sweep, m_colors[i % m_colors.size()]});
    start += sweep;
  }
  return out;
}

void StorageDonutChart::paintEvent(QPaintEvent*) {
  ++m_paints;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double stroke = 0.18 * std::min(width(), height());
  // The pen is centred on the ring, so the box moves in by half the stroke to keep the outer edge
  // inside the widget. At 68 pixels the stroke is 12.24, the inset 6.12 and the ring's diameter
  // 55.76.
  const QRectF ring = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
  painter.setPen(QPen(m_track, stroke, Qt::SolidLine, Qt::FlatCap));
  painter.drawEllipse(ring);
  // Qt counts angles anticlockwise in sixteenths of a degree.
  constexpr double kSixteenthsPerRadian = 180.0 / M_PI * 16;
  for (const Segment& segment : segments()) {
    // Flat caps end each arc exactly at its angle; round ones would spill over the neighbouring
    // slices.
    painter.setPen(QPen(segment.color, stroke, Qt::SolidLine, Qt::FlatCap));
    // The minus signs turn clockwise angles into Qt's anticlockwise ones. The top, -1.570796,
    // becomes 1440, which is 90 degrees, and a quarter-turn slice becomes a sweep of -1440.
    painter.drawArc(ring, static_cast<int>(std::lround(-segment.startRadians * kSixteenthsPerRadian)),
                    static_cast<int>(std::lround(-segment.sweepRadians * kSixteenthsPerRadian)));
  }
}

AiUsageMetricsCard::AiUsageMetricsCard(QWidget* parent) : QWidget(parent) {
  // Chart and text share this one group, so assistive technology can be given a single description
  // for both. The card created below takes the group in as its child; the pointers kept here do
  // not own anything.
  m_group = new AccessibleImage();
  auto* column = new QVBoxLayout(m_group);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  m_chart = new UsageCompositionChart();
  m_message = new AccountLabel(QString(), bodyStyle(), &ZelkPalette::textSecondary, AccountLabel::Lines::wrap);
  column->addWidget(m_chart);
  column->addWidget(m_message);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new DashboardCard({.title = kTitle,
                                      .subtitle = QStringLiteral("Locally recorded usage and estimated provider cost"),
                                      .child = m_group}));
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, &AiUsageMetricsCard::refreshChart);
}

void AiUsageMetricsCard::setData(const std::optional<AccountOperationalMetrics>& metrics, const QString& message) {
  m_message->setFullText(message);
  // Renewed together with the visible text, so the spoken description does not fall behind it.
  m_group->setAccessibleName(chartDescription(message, kTitle));
  // Must be stored before refreshChart(), which reads it. Without metrics the share is 0 and the
  // chart's line rises straight up at the left edge.
  m_share = promptShare(metrics);
  refreshChart();
}

// Called for new data and for a new theme alike, hence the stored share rather than an argument.
void AiUsageMetricsCard::refreshChart() {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  m_chart->setInputs(m_share, palette.accentBright, palette.border);
}

StorageDistributionCard::StorageDistributionCard(QWidget* parent) : QWidget(parent) {
  m_group = new AccessibleImage();
  auto* row = new QHBoxLayout(m_group);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  m_donut = new StorageDonutChart();
  m_message = new AccountLabel(QString(), bodyStyle(), &ZelkPalette::textSecondary, AccountLabel::Lines::wrap);
  row->addWidget(m_donut, 0, Qt::AlignTop);
  // The message takes the width the donut leaves; both are held to the top, so a long text does
  // not push the donut down.
  row->addWidget(m_message, 1, Qt::AlignTop);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new DashboardCard(
      {.title = kTitle, .subtitle = QStringLiteral("Active project files by media category"), .child = m_group}));
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, &StorageDistributionCard::refreshChart);
}

void StorageDistributionCard::setData(const std::optional<AccountOperationalMetrics>& metrics, const QString& message) {
  m_message->setFullText(message);
  m_group->setAccessibleName(chartDescription(message, kTitle));
  // Cleared even when no metrics follow, so the donut falls back to its empty ring instead of
  // keeping old slices or adding to them.
  m_values.clear();
  if (metrics) {
    // Kept in the given order, not sorted by size as the message is, so a slice's colour follows
    // its category's position and does not change when sizes do.
    for (const auto& entry : metrics->storageBytesByCategory) m_values.append(static_cast<double>(entry.second));
  }
  refreshChart();
}

void StorageDistributionCard::refreshChart() {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  // Colours are matched to m_values by index, so reordering this list recolours the categories.
  m_donut->setInputs(m_values,
                     {palette.accentBright, palette.info, palette.warning, palette.success, palette.textMuted},
                     palette.border);
}

OperationalMetricsCards::OperationalMetricsCards(QWidget* parent) : QWidget(parent) {
  auto* wrap = new WrapLayout(11, 11, this);
  wrap->setContentsMargins(0, 0, 0, 0);
  m_usage = new AiUsageMetricsCard();
  m_storage = new StorageDistributionCard();
  wrap->addWidget(m_usage);
  wrap->addWidget(m_storage);
}

void OperationalMetricsCards::setState(const MetricsState& state, int cardWidth) {
  // Both cards are filled from this one result, so they cannot show different stages of the load.
  const OperationalMetricsMessages messages = operationalMetricsMessages(state);
  m_usage->setFixedWidth(cardWidth);
  m_storage->setFixedWidth(cardWidth);
  m_usage->setData(messages.metrics, messages.usage);
  m_storage->setData(messages.metrics, messages.storage);
}

}  // namespace zelk::account
