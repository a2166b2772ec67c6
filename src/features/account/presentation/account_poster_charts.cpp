/*
 * Paints token bars and a storage donut for the account poster. A setter compares new figures with
 * the held ones and, if they differ, stores them, counts the request and calls update(). Qt later
 * runs paintEvent, which has barRect or segments work the geometry out afresh from the stored
 * values, so nothing cached can go stale.
 */
#include "features/account/presentation/account_poster_charts.h"

#include "features/account/domain/account_center_formatting.h"
#include "features/account/presentation/account_poster_parts.h"
#include "features/poster/presentation/poster_text.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zelk::account {

namespace {

const QColor kPromptBar(0x6A, 0x2C, 0xFF);
const QColor kCompletionBar(0xB0, 0x8C, 0xFF);
const QList<quint32> kSegmentColours = {0xFF7B4DFF, 0xFF4F8BFF, 0xFF3DD6C4, 0xFFFF5C8A, 0xFF9C95BD};
constexpr double kLabelBand = 14;

}  // namespace

PosterUsageBarsChart::PosterUsageBarsChart(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("account-poster-usage-bars"));
  setAttribute(Qt::WA_TranslucentBackground, true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PosterUsageBarsChart::setCounts(std::int64_t prompt, std::int64_t completion) {
  if (prompt == m_prompt && completion == m_completion) return;
  m_prompt = prompt;
  m_completion = completion;
  ++m_requests;
  update();
}

// Heights are shares of the two counts' sum, not of the larger count: with 300 and 100 in a view
// 94 high, base is 80 and the bars are 60 and 20 tall. The floor of 1 avoids dividing by zero when
// both are 0.
QRectF PosterUsageBarsChart::barRect(int index) const {
  const double base = height() - kLabelBand;
  const double slot = width() / 5.0;
  const double scale = std::max<double>(1, static_cast<double>(m_prompt + m_completion));
  const double count = static_cast<double>(index == 0 ? m_prompt : m_completion);
  const double tall = count * base / scale;
  return QRectF((2 * index + 0.75) * slot, base - tall, slot, tall);
}

void PosterUsageBarsChart::paintEvent(QPaintEvent*) {
  ++m_paints;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  const double base = height() - kLabelBand;
  const double slot = width() / 5.0;
  const char* const labels[] = {"Prompt", "Completion"};
  for (int index = 0; index < 2; ++index) {
    const QRectF bar = barRect(index);
    if (bar.height() > 0) {
      painter.setBrush(index == 0 ? kPromptBar : kCompletionBar);
      painter.drawRoundedRect(bar, 3, 3);
    }
    // Two slots of width let the labels meet without overlapping. A zero count draws no bar but
    // keeps its label.
    paintPosterText(painter, QRectF(bar.left(), base + 2, 2 * slot, kLabelBand - 2), QString::fromLatin1(labels[index]),
                    account_poster::secondaryStyle().withSize(9), 1, false, Qt::AlignLeft);
  }
}

QColor PosterDonutChart::colorAt(qsizetype index) {
  return QColor::fromRgba(kSegmentColours[index % kSegmentColours.size()]);
}

PosterDonutChart::PosterDonutChart(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("account-poster-donut"));
  setAttribute(Qt::WA_TranslucentBackground, true);
  m_signature = AccountCenterPerformanceResilience::chartPalette(kSegmentColours, account_poster::kInset.rgba(), {});
}

// Change is judged on the signature, not the raw values; the constructor builds one for an empty
// list as the first to compare with.
void PosterDonutChart::setValues(const QList<double>& values) {
  QStringList signature =
      AccountCenterPerformanceResilience::chartPalette(kSegmentColours, account_poster::kInset.rgba(), values);
  if (signature == m_signature) return;
  m_signature = std::move(signature);
  m_values = values;
  ++m_requests;
  update();
}

// Angles grow clockwise: values 1 and 3 give sweeps of pi/2 and 3pi/2, starting at -pi/2 and 0. A
// zero value keeps an empty segment, so later colours stay on their positions.
QList<PosterDonutChart::Segment> PosterDonutChart::segments() const {
  double sum = 0;
  for (double value : m_values) sum += value;
  QList<Segment> out;
  if (sum <= 0) return out;
  double start = -std::numbers::pi / 2;
  for (qsizetype i = 0; i < m_values.size(); ++i) {
    const double sweep = 2 * std::numbers::pi * m_values[i] / sum;
    out.append({start, sweep, colorAt(i)});
    start += sweep;
  }
  return out;
}

void PosterDonutChart::paintEvent(QPaintEvent*) {
  ++m_paints;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const double stroke = 0.18 * std::min(width(), height());
  // The pen straddles its path, hence the half-stroke inset: a 100 by 100 view has a stroke of 18
  // and a ring from 9 to 91.
  const QRectF ring = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(account_poster::kInset, stroke, Qt::SolidLine, Qt::FlatCap));
  painter.drawEllipse(ring);
  // Qt measures angles counter-clockwise in sixteenths of a degree.
  constexpr double kSixteenths = 16 * 180 / std::numbers::pi;
  for (const Segment& segment : segments()) {
    painter.setPen(QPen(segment.color, stroke, Qt::SolidLine, Qt::FlatCap));
    // Negating turns clockwise into Qt's direction: -pi/2 becomes 1440, twelve o'clock, and a
    // quarter sweep becomes -1440.
    painter.drawArc(ring, static_cast<int>(std::lround(-segment.startRadians * kSixteenths)),
                    static_cast<int>(std::lround(-segment.sweepRadians * kSixteenths)));
  }
}

}  // namespace zelk::account
