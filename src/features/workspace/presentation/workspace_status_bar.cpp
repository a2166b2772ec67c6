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

void WorkspaceStatusBar::paintEvent(QPaintEvent*) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QPainter painter(this);
  painter.fillRect(rect(), palette.panel);
  painter.fillRect(QRect(0, 0, width(), 1), palette.divider);
  painter.setFont(barFont());
  const QFontMetrics metrics(painter.font());
  const QRect inner = rect().adjusted(kSidePadding, 1, -kSidePadding, 0);

  // Left: three fifths of the width; the trail before the last segment in
  // the main colour, the last one in the quieter one.
  const int leftWidth = inner.width() * 3 / 5;
  if (!m_segments.isEmpty()) {
    QStringList head = m_segments;
    const QString last = head.takeLast();
    const QString prefix = head.isEmpty() ? QString() : head.join(kSegmentSeparator) + kSegmentSeparator;
    QRect area(inner.left(), inner.top(), leftWidth, inner.height());
    const int prefixWidth = metrics.horizontalAdvance(prefix);
    painter.setPen(palette.textPrimary);
    if (prefixWidth >= leftWidth) {
      painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft, metrics.elidedText(prefix + last, Qt::ElideRight,
                                                                                  leftWidth));
    } else {
      painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft, prefix);
      area.setLeft(area.left() + prefixWidth);
      painter.setPen(palette.textSecondary);
      painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
                       metrics.elidedText(last, Qt::ElideRight, area.width()));
    }
  }

  // Right: after a gap, at most two fifths; each figure gets an equal share
  // once they no longer fit whole.
  if (!m_figures.isEmpty()) {
    const int rightWidth = std::min(inner.width() * 2 / 5, inner.width() - leftWidth - kGap);
    if (rightWidth <= 0) return;
    QString text = m_figures.join(kFigureSeparator);
    if (metrics.horizontalAdvance(text) > rightWidth) {
      const int separators = metrics.horizontalAdvance(kFigureSeparator) * int(m_figures.size() - 1);
      const int share = std::max(0, (rightWidth - separators) / int(m_figures.size()));
      QStringList cut;
      for (const QString& figure : m_figures) cut << metrics.elidedText(figure, Qt::ElideRight, share);
      text = cut.join(kFigureSeparator);
    }
    painter.setPen(palette.textSecondary);
    painter.drawText(QRect(inner.right() - rightWidth + 1, inner.top(), rightWidth, inner.height()),
                     Qt::AlignVCenter | Qt::AlignRight, text);
  }
}

}  // namespace zelk
