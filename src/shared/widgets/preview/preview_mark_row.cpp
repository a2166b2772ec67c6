/*
 * Lays out an icon beside a title and an optional subtitle, and runs a stored callback on a left
 * click or key press. Without a callback the row takes no focus and both handlers pass their
 * events to QWidget.
 */
#include "shared/widgets/preview/preview_mark_row.h"

#include "shared/widgets/preview/preview_parts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace zelk {

PreviewMarkRow::PreviewMarkRow(const QString& markIcon, bool accentMark, const QString& title, bool emphasised,
                               const QString& subtitle, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_markIcon(markIcon), m_onTap(std::move(onTap)) {
  auto* titleLabel =
      new PreviewLabel(title, ZelkTextRole::bodyMedium, emphasised ? primaryTextRole : secondaryTextRole);
  if (emphasised) titleLabel->setWeight(600);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(titleLabel);
  if (!subtitle.isEmpty()) texts->addWidget(new PreviewLabel(subtitle, ZelkTextRole::bodySmall, secondaryTextRole));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 6, 4, 6);
  row->setSpacing(12);
  row->addWidget(previewIcon(markIcon, accentMark ? accentRole : mutedTextRole), 0, Qt::AlignVCenter);
  row->addLayout(texts, 1);
  if (m_onTap) {
    setCursor(Qt::PointingHandCursor);
    // Keys reach the row only with focus, which a plain QWidget does not accept by default; the
    // title label is a separate widget, so the row needs a name of its own.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
  }
}

void PreviewMarkRow::mouseReleaseEvent(QMouseEvent* event) {
  // A press dragged off the row and released outside does nothing.
  if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    m_onTap();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void PreviewMarkRow::keyPressEvent(QKeyEvent* event) {
  if (m_onTap && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    m_onTap();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace zelk
