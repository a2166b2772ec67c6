/*
 * Draws a horizontal strip of era names, each under a ring on a shared line. The constructor trims
 * and upper-cases the list once and painting only reads that stored copy, so a different set of
 * eras needs a new widget. A theme change just triggers a repaint.
 */
#include "features/projects/presentation/overview_era_line.h"

#include "features/poster/presentation/poster_style.h"

#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_context.h"

#include <QPainter>

namespace zelk {

OverviewEraLine::OverviewEraLine(const QStringList& eras, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("overview-era-line"));
  for (const QString& era : eras.mid(0, kMaxEras)) m_names << era.toUpper();
  setAccessibleName(m_names.isEmpty() ? kEmptyText : m_names.join(QStringLiteral(", ")));
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
}

void OverviewEraLine::paintEvent(QPaintEvent*) {
  // Drawn on the poster's canvas, so in the poster's colours in both themes.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  // Returning here also keeps the division by the name count below from seeing zero.
  if (m_names.isEmpty()) {
    painter.setFont(ZelkTheme::uiFont(14));
    painter.setPen(poster::kMuted);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, kEmptyText);
    return;
  }
  QFont font = ZelkTheme::uiFont(13);
  font.setWeight(QFont::DemiBold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
  painter.setFont(font);
  // With a width of 600 and three names each cell is 200 wide, so the rings sit at 100, 300 and
  // 500.
  const double cell = double(width()) / m_names.size();
  const double lineY = height() / 2.0 - 10;
  for (int index = 0; index < m_names.size(); ++index) {
    const double left = index * cell;
    painter.setPen(QPen(poster::kBorder, 2));
    painter.drawLine(QPointF(left, lineY), QPointF(left + cell, lineY));
    const QPointF centre(left + cell / 2, lineY);
    painter.setPen(QPen(poster::kAccent, 2));
    // The canvas-coloured fill hides the stretch of line inside the ring, so the line has to be
    // drawn first.
    painter.setBrush(poster::kCanvas);
    painter.drawEllipse(centre, kRingSize / 2.0, kRingSize / 2.0);
    const QRectF nameArea(left + 6, lineY + kRingSize, cell - 12, QFontMetricsF(font).lineSpacing());
    painter.setPen(poster::kText);
    painter.drawText(nameArea, Qt::AlignHCenter | Qt::AlignTop,
                     QFontMetrics(font).elidedText(m_names[index], Qt::ElideRight, int(nameArea.width())));
  }
}

}  // namespace zelk
