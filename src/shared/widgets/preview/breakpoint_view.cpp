#include "shared/widgets/preview/breakpoint_view.h"
#include "shared/widgets/retire_widget.h"

#include <QResizeEvent>

namespace zelk {

BreakpointView::BreakpointView(int breakpoint, Build build, QWidget* parent)
    : QWidget(parent), m_breakpoint(breakpoint), m_build(std::move(build)) {}

void BreakpointView::rebuild() {
  if (m_content != nullptr) place(m_wide);
}

QSize BreakpointView::sizeHint() const { return m_content != nullptr ? m_content->sizeHint() : QSize(400, 300); }

QSize BreakpointView::minimumSizeHint() const { return {0, 0}; }

void BreakpointView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool wide = event->size().width() >= m_breakpoint;
  if (m_content == nullptr || wide != m_wide) {
    place(wide);
  } else {
    m_content->setGeometry(rect());
  }
}

void BreakpointView::place(bool wide) {
  m_wide = wide;
  // The old layout may hold the control whose signal led here, or be in
  // the middle of its own show.
  retireWidget(m_content);
  m_content = m_build(wide);
  m_content->setParent(this);
  m_content->setGeometry(rect());
  m_content->show();
}

}  // namespace zelk
