/*
 * Shows a titled card with one bar per item, each scaled against the tallest finite height. The
 * view hands its items to ScaleBars, which works out the fractions once at construction; each
 * paint then turns them into pixels using the current width, font and theme. Bars and height texts
 * come from barFractions and formatHeight, which hold the rules for odd values.
 */
#include "shared/scale_comparison_view.h"

#include "design_system/zelk_card.h"
#include "design_system/zelk_theme_context.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace zelk {

namespace {

// NaN and the infinities are spelled out here, before QString::number can apply its own spelling.
QString numberText(double value, int decimals) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  return QString::number(value, 'f', decimals);
}

// The row of bars with their labels and heights under them.
class ScaleBars final : public QWidget {
 public:
  // The fractions are computed from the same list, so both lists share one index in paintEvent.
  explicit ScaleBars(const QList<ScaleComparisonItem>& items, QWidget* parent)
      : QWidget(parent), m_items(items), m_fractions(ScaleComparisonView::barFractions(items)) {
    setObjectName(QStringLiteral("scaleComparisonBars"));
    setFixedHeight(ScaleComparisonView::kChartHeight);
    // Columns share the width equally, so this minimum leaves at least 8 pixels between
    // neighbouring bars.
    setMinimumWidth(static_cast<int>(items.size()) * (ScaleComparisonView::kBarWidth + 8));
    // The theme is read anew on each paint, so a repaint is enough to follow a change.
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Without items the column width below would be a division by zero.
    if (m_items.isEmpty()) return;
    const ZelkThemeData& theme = ZelkThemeContext::theme();
    const ZelkTextStyle& text = theme.textTheme.style(ZelkTextRole::bodyMedium);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QFont font = text.font(this->font());
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const double lineHeight = metrics.height();
    const double columnWidth = double(width()) / m_items.size();
    // What remains for bars above a gap of 6 and two text lines: a height of 200 with lines of 20
    // leaves 154. It stops at zero when the font is too tall.
    const double flexible = std::max(0.0, height() - 6 - 2 * lineHeight);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
      const double left = i * columnWidth;
      const double barHeight = flexible * m_fractions[i];
      // Y grows downwards, so the bars share a baseline at flexible: of 154, a fraction of 0.5
      // gives a bar 77 high starting at 77.
      const double barTop = flexible - barHeight;
      const QRectF bar(left + (columnWidth - ScaleComparisonView::kBarWidth) / 2, barTop,
                       ScaleComparisonView::kBarWidth, barHeight);
      painter.setPen(Qt::NoPen);
      painter.setBrush(theme.colorScheme.primary);
      // Never more than half the bar's height: a bar 10 high gets 5, not 8.
      const double radius = std::min(8.0, barHeight / 2);
      painter.drawRoundedRect(bar, radius, radius);
      painter.setPen(text.color);
      const QRectF labelRect(left, flexible + 6, columnWidth, lineHeight);
      painter.drawText(labelRect, Qt::AlignHCenter | Qt::AlignVCenter,
                       metrics.elidedText(m_items[i].label, Qt::ElideRight, columnWidth));
      painter.drawText(labelRect.translated(0, lineHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                       ScaleComparisonView::formatHeight(m_items[i].heightCm));
    }
  }

 private:
  QList<ScaleComparisonItem> m_items;
  QList<double> m_fractions;
};

}  // namespace

ScaleComparisonView::ScaleComparisonView(QList<ScaleComparisonItem> items, QWidget* parent)
    : QWidget(parent), m_items(std::move(items)) {
  setObjectName(QStringLiteral("ScaleComparisonView"));
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* title = new QLabel(QStringLiteral("Scale Comparison"), content);
  title->setObjectName(QStringLiteral("scaleComparisonTitle"));
  title->setStyleSheet(QStringLiteral("font-weight: 700;"));
  column->addWidget(title);
  column->addSpacing(12);
  column->addWidget(new ScaleBars(m_items, content));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new ZelkCard(content, QMargins(16, 16, 16, 16)));
}

// 180 gives "180 cm" and 1250 gives "12.5 m". NaN fails the comparison and so reads "NaN cm".
QString ScaleComparisonView::formatHeight(double heightCm) {
  if (heightCm >= 1000) return numberText(heightCm / 100, 1) + QStringLiteral(" m");
  return numberText(heightCm, 0) + QStringLiteral(" cm");
}

// Heights 180 and 90 give 1 and 0.5. The scale starts at 1 cm, so the divisor is never zero and a
// lone item of 0.5 cm fills half the chart rather than all of it.
QList<double> ScaleComparisonView::barFractions(const QList<ScaleComparisonItem>& items) {
  // Only real, finite heights can set the scale: a NaN or infinite height
  // would otherwise make every bar's size undefined.
  double tallest = 1.0;
  for (const ScaleComparisonItem& item : items) {
    if (std::isfinite(item.heightCm)) tallest = std::max(tallest, item.heightCm);
  }
  QList<double> fractions;
  fractions.reserve(items.size());
  for (const ScaleComparisonItem& item : items) {
    double fraction = item.heightCm / tallest;
    // NaN must be replaced before the clamp, which would pass it through. The clamp then turns a
    // negative height into 0 and positive infinity into a full bar.
    if (std::isnan(fraction)) fraction = 0;
    fractions.append(std::clamp(fraction, 0.0, 1.0));
  }
  return fractions;
}

}  // namespace zelk
