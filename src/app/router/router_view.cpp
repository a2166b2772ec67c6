#include "app/router/router_view.h"

#include "app/router/app_router.h"
#include "app/router/router_error_page.h"

#include <QStackedLayout>

namespace zelk {

RouterView::RouterView(QWidget* parent) : QWidget(parent), m_stack(new QStackedLayout(this)) {
  setObjectName(QStringLiteral("router-view"));
  m_stack->setContentsMargins(0, 0, 0, 0);
}

void RouterView::setRouter(AppRouter* router) {
  if (m_router == router) return;
  if (m_router) disconnect(m_router, nullptr, this, nullptr);
  clear();
  m_router = router;
  if (router == nullptr) return;
  connect(router, &AppRouter::locationChanged, this, &RouterView::sync);
  connect(router, &QObject::destroyed, this, &RouterView::clear);
  router->start();
  sync();
}

QWidget* RouterView::currentPageWidget() const { return m_shown.empty() ? nullptr : m_shown.back().widget.data(); }

void RouterView::clear() {
  while (!m_shown.empty()) removeTop();
}

// A page may navigate from inside one of its own handlers, so removed widgets
// are deleted later rather than under the caller's feet.
void RouterView::removeTop() {
  Shown shown = m_shown.back();
  m_shown.pop_back();
  if (shown.widget) {
    m_stack->removeWidget(shown.widget);
    shown.widget->hide();
    shown.widget->deleteLater();
  }
}

void RouterView::sync() {
  // A screen built here may navigate while it is being built; finish this
  // pass, then run again.
  if (m_syncing) {
    m_dirty = true;
    return;
  }
  m_syncing = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{m_syncing};
  do {
    m_dirty = false;
    const std::vector<RouterPage> pages = m_router ? m_router->pages() : std::vector<RouterPage>{};
    std::size_t kept = 0;
    while (kept < m_shown.size() && kept < pages.size() && m_shown[kept].pageId == pages[kept].id) ++kept;
    while (m_shown.size() > kept) removeTop();
    for (std::size_t i = kept; i < pages.size() && !m_dirty; ++i) {
      const RouterPage& page = pages[i];
      QWidget* widget = nullptr;
      if (page.isFailure()) {
        widget = new RouterErrorPage(*m_router, page.error);
      } else if (const RoutePageBuilder& build = m_router->routes()[page.routeIndex].builder) {
        widget = build(*m_router, page.state);
      }
      if (widget == nullptr) widget = new QWidget;
      m_stack->addWidget(widget);
      m_shown.push_back(Shown{page.id, widget});
    }
    if (!m_shown.empty() && m_shown.back().widget) m_stack->setCurrentWidget(m_shown.back().widget);
  } while (m_dirty);
}

}  // namespace zelk
