#include "features/workspace/presentation/resizable_panel.h"

#include "design_system/zelk_icons.h"
#include "design_system/zelk_theme_context.h"
#include "features/workspace/presentation/resize_handle.h"

#include <QToolButton>

namespace zelk {

ResizablePanel::ResizablePanel(std::function<void(double)> widthChanged, std::function<void()> collapse,
                               QWidget* parent)
    : QWidget(parent), m_handle(new ResizeHandle(std::move(widthChanged), this)), m_collapse(new QToolButton(this)) {
  m_collapse->setObjectName(QStringLiteral("collapse-toggle"));
  m_collapse->setAutoRaise(true);
  m_collapse->setFixedSize(kCollapseButtonSize, kCollapseButtonSize);
  m_collapse->setIconSize(QSize(14, 14));
  const auto tint = [this] {
    m_collapse->setIcon(
        ZelkIcons::icon(QStringLiteral("layout_chevron_left"), ZelkThemeContext::palette().textSecondary, 14));
  };
  tint();
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, tint);
  m_collapse->setToolTip(QStringLiteral("Collapse panel"));
  connect(m_collapse, &QToolButton::clicked, this, [collapse = std::move(collapse)] {
    if (collapse) collapse();
  });
}

void ResizablePanel::setPanelWidth(double width) { m_handle->setPanelWidth(width); }

void ResizablePanel::setContent(QWidget* view) {
  m_content = view;
  view->setParent(this);
  view->show();
  place();
  // The handle and the button stay above the view.
  m_handle->raise();
  m_collapse->raise();
}

void ResizablePanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void ResizablePanel::place() {
  if (m_content != nullptr && m_content->parentWidget() == this) m_content->setGeometry(rect());
  m_handle->setGeometry(width() - ResizeHandle::kWidth, 0, ResizeHandle::kWidth, height());
  m_collapse->move(0, height() - kCollapseButtonSize);
}

}  // namespace zelk
