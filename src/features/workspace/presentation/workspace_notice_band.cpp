#include "features/workspace/presentation/workspace_notice_band.h"

#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace zelk {

WorkspaceNoticeBand::WorkspaceNoticeBand(QWidget* parent)
    : QScrollArea(parent), m_column(new QWidget), m_notices(new QVBoxLayout(m_column)) {
  setObjectName(QStringLiteral("workspace-notice-band"));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  m_notices->setContentsMargins(0, 0, 0, 0);
  m_notices->setSpacing(0);
  m_column->setAutoFillBackground(false);
  setWidget(m_column);
  viewport()->setAutoFillBackground(false);
  m_column->installEventFilter(this);
  if (parent != nullptr) parent->installEventFilter(this);
  hide();
}

void WorkspaceNoticeBand::addNotice(QWidget* notice) {
  m_notices->addWidget(notice);
  m_shown << notice;
  notice->installEventFilter(this);
  fit();
}

bool WorkspaceNoticeBand::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
      if (watched != parentWidget()) fit();
      break;
    case QEvent::LayoutRequest:
      if (watched == m_column) fit();
      break;
    case QEvent::Resize:
      if (watched == parentWidget()) fit();
      break;
    default:
      break;
  }
  return QScrollArea::eventFilter(watched, event);
}

void WorkspaceNoticeBand::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  fit();
}

// The band is as tall as its notices at its width, up to its share of the
// window; past it, it scrolls.
void WorkspaceNoticeBand::fit() {
  const bool any = std::any_of(m_shown.begin(), m_shown.end(), [](QWidget* notice) { return !notice->isHidden(); });
  if (!any) {
    hide();
    return;
  }
  const int width = viewport()->width() > 0 ? viewport()->width() : (parentWidget() ? parentWidget()->width() : 0);
  const int wanted = m_column->hasHeightForWidth() ? m_column->heightForWidth(width) : m_column->sizeHint().height();
  // Of the window: the pane below the window's bars is what the notices
  // and the work share, and the window is what the user sized.
  int bound = wanted;
  if (QWidget* frame = window(); frame != this && frame->height() > 0) {
    bound = static_cast<int>(frame->height() * kShareOfHeight);
  }
  const int height = std::max(0, std::min(wanted, bound));
  if (maximumHeight() != height || minimumHeight() != height) setFixedHeight(height);
  show();
}

}  // namespace zelk
