/*
 * Paints a fixed-height strip with a trail of segments on the left and figures on the right.
 * setContent stores both lists and asks for a repaint only when something differs; paintEvent then
 * measures and cuts the text afresh, so nothing that depends on the width is kept. Colours are
 * also read from the theme context while painting, so a theme change needs no more than update().
 */
#include "features/workspace/presentation/workspace_status_bar.h"

#include "design_system/zelk_theme_context.h"

#include <QPainter>

namespace zelk {

WorkspaceStatusBar::WorkspaceStatusBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("workspace-status-bar"));
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
}

void WorkspaceStatusBar::setContent(QStringList segments, QStringList figures) {
  if (segments == m_segments && figures == m_figures) return;
  m_segments = std::move(segments);
  m_figures = std::move(figures);
  update();
}

QSize WorkspaceStatusBar::sizeHint() const { return {200, kHeight}; }

QFont WorkspaceStatusBar::barFont() const {
  QFont font = this->font();
  font.setPixelSize(11);
  return font;
}

// Splits off the last segment to give it its own colour: A, B, C become "A  ›  B  ›  " and "C". A
// single segment gives one piece without a separator. takeLast needs a non-empty list, hence the
// early return.
QList<WorkspaceStatusBar::Piece> WorkspaceStatusBar::crumbPieces() const {
  if (m_segments.isEmpty()) return {};
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QStringList head = m_segments;
  const QString last = head.takeLast();
  QList<Piece> pieces;
  if (!head.isEmpty()) pieces.push_back({head.join(kSegmentSeparator) + kSegmentSeparator, palette.textMuted});
  pieces.push_back({last, palette.textSecondary});
  return pieces;
}

void WorkspaceStatusBar::paintEvent(QPaintEvent*) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QPainter painter(this);
  painter.fillRect(rect(), palette.panel);
  painter.fillRect(QRect(0, 0, width(), 1), palette.border);
  painter.setFont(barFont());
  const QFontMetrics metrics(painter.font());
  const QRect inner = rect().adjusted(kSidePadding, 1, -kSidePadding, 0);
  const int shared = std::max(0, inner.width() - kGap);
  // A bar 600 wide has an inner width of 576 and 560 to share, so the left gets 336 and the right
  // 224.
  const int leftWidth = shared * 3 / 5;
  const int rightWidth = shared - leftWidth;

  // One line, cut as a whole: the trail stays muted up to the last crumb.
  QRect area(inner.left(), inner.top(), leftWidth, inner.height());
  for (const Piece& piece : crumbPieces()) {
    if (area.width() <= 0) break;
    const int advance = metrics.horizontalAdvance(piece.text);
    painter.setPen(piece.colour);
    painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
                     metrics.elidedText(piece.text, Qt::ElideRight, area.width()));
    // Moves on by the uncut width, so after a trail that had to be cut no width is left and the
    // last segment is not drawn.
    area.setLeft(area.left() + advance);
  }

  // Each figure gets an equal share once they no longer fit whole.
  if (!m_figures.isEmpty() && rightWidth > 0) {
    QString text = m_figures.join(kFigureSeparator);
    if (metrics.horizontalAdvance(text) > rightWidth) {
      const int separators = metrics.horizontalAdvance(kFigureSeparator) * int(m_figures.size() - 1);
      // With 224 for three figures and separators 10 wide, the share is (224 - 20) / 3 = 68. A
      // figure narrower than that stays whole.
      const int share = std::max(0, (rightWidth - separators) / int(m_figures.size()));
      QStringList cut;
      for (const QString& figure : m_figures) cut << metrics.elidedText(figure, Qt::ElideRight, share);
      text = cut.join(kFigureSeparator);
    }
    painter.setPen(palette.textMuted);
    painter.drawText(QRect(inner.right() - rightWidth + 1, inner.top(), rightWidth, inner.height()),
                     Qt::AlignVCenter | Qt::AlignRight, text);
  }
}

}  // namespace zelk
