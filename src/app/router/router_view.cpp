#include "app/router/router_view.h"

#include "app/navigation/navigation_history_controller.h"
#include "app/router/app_router.h"
#include "app/router/router_error_page.h"
#include "app/shell/shell_navigation.h"

#include "design_system/zelk_app_bar.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedLayout>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk {

RouterView::RouterView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("router-view"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // For a pushed page that has no bar of its own to carry a back button.
  m_backBar = new ZelkAppBar(QString(), this);
  m_backBar->setObjectName(QStringLiteral("router-back-bar"));
  m_backBar->addBackButton([this] { leave(); });
  m_backBar->hide();
  column->addWidget(m_backBar);
  auto* pages = new QWidget(this);
  m_stack = new QStackedLayout(pages);
  m_stack->setContentsMargins(0, 0, 0, 0);
  column->addWidget(pages, 1);
  // The mouse's back button and Alt+Left reach whatever widget is under the
  // pointer or holds the focus, many of which take every press for
  // themselves; so they are caught on their way there.
  qApp->installEventFilter(this);
}

namespace {

// A field that takes typed text keeps Escape for itself.
bool holdsText(const QWidget* widget) {
  if (widget == nullptr) return false;
  if (const auto* line = qobject_cast<const QLineEdit*>(widget)) return !line->isReadOnly();
  if (const auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->isReadOnly();
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return !plain->isReadOnly();
  if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->isEditable();
  return qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

// The shells carry their own way back (or, on the narrow window, their own
// navigation).
bool inShell(const QWidget* page) {
  for (const char* name : {"app-shell", "desktop-shell", "mobile-shell", "app-shell-frame", "top-bar"}) {
    const QString shell = QString::fromLatin1(name);
    if (page->objectName() == shell || page->findChild<QWidget*>(shell) != nullptr) return true;
  }
  return false;
}

}  // namespace

void RouterView::setHistory(NavigationHistoryController* history) {
  if (m_history == history) return;
  if (m_history) disconnect(m_history, nullptr, this, nullptr);
  m_history = history;
  // The history hears of a location only after the page is shown.
  if (history != nullptr) connect(history, &NavigationHistoryController::entriesChanged, this, &RouterView::offerBack);
  offerBack();
}

bool RouterView::historyLeadsBack() const {
  if (!m_router || !m_history || m_router->canPop()) return false;
  const std::optional<QString> location = m_router->currentLocation();
  const QStringList& entries = m_history->entries();
  return location && !entries.isEmpty() && entries.last() == *location && m_history->previous().has_value();
}

bool RouterView::backThroughHistory(const QWidget* page) const {
  return page != nullptr && !inShell(page) && historyLeadsBack();
}

void RouterView::leave() {
  if (!m_router) return;
  if (m_router->canPop()) {
    m_router->pop();
  } else if (historyLeadsBack()) {
    zelk::goBack(*m_history, *m_router);
  }
}

bool RouterView::goBack(bool throughHistory) {
  QWidget* page = currentPageWidget();
  if (page == nullptr) return false;
  // A page with a stack of its own (a scene's timeline) goes back inside it
  // first: its visible back button knows where to.
  for (auto* button : page->findChildren<QToolButton*>(QStringLiteral("app-bar-back"))) {
    if (button->isVisibleTo(page) && button->isEnabled()) {
      button->click();
      return true;
    }
  }
  if (m_router && m_router->canPop()) {
    m_router->pop();
    return true;
  }
  if (backThroughHistory(page)) {
    leave();
    return true;
  }
  // A shell's page that replaced the one before goes back the way its top
  // bar's back button does.
  if (!throughHistory) return false;
  for (auto* button : page->findChildren<QToolButton*>(QStringLiteral("top-bar-back"))) {
    if (button->isVisibleTo(page) && button->isEnabled()) {
      button->click();
      return true;
    }
  }
  // A shell whose bar shows no back button (the account centre's).
  if (!historyLeadsBack()) return false;
  leave();
  return true;
}

void RouterView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
      !holdsText(QApplication::focusWidget()) && goBack(false)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool RouterView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::BackButton) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget != nullptr && (widget == this || isAncestorOf(widget)) && goBack(true)) return true;
  }
  if (event->type() == QEvent::KeyPress) {
    auto* widget = qobject_cast<QWidget*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool inView = widget != nullptr && (widget == this || isAncestorOf(widget));
    if (key->key() == Qt::Key_Left && key->modifiers() == Qt::AltModifier && (inView || widget == window()) &&
        goBack(true)) {
      return true;
    }
    // With nothing focused the window itself gets the keys, and this view
    // would never hear Escape.
    if (widget == window() && window() != this && key->key() == Qt::Key_Escape &&
        key->modifiers() == Qt::NoModifier && goBack(false)) {
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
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
  offerBack();
}

// A pushed page whose app bar has no back button gets one that pops it; a
// pushed page without any bar gets this view's own bar above it. A page
// outside the shells that replaced another gets the same, leading back
// through the history. A shell's page has the shell's top bar.
void RouterView::offerBack() {
  QWidget* page = currentPageWidget();
  const bool pushed = page != nullptr && m_shown.size() >= 2 && m_router && m_router->canPop();
  bool ownBar = false;
  if ((pushed || backThroughHistory(page)) && page->findChild<QWidget*>(QStringLiteral("top-bar")) == nullptr) {
    // A bar of a part the page keeps hidden (another state of it) will not do.
    ZelkAppBar* shown = nullptr;
    for (auto* bar : page->findChildren<ZelkAppBar*>()) {
      if (shown == nullptr && bar->isVisibleTo(page)) shown = bar;
    }
    if (shown != nullptr) {
      const QPointer<RouterView> self(this);
      shown->addBackButton([self] {
        if (self) self->leave();
      });
    } else {
      ownBar = true;
    }
  }
  m_backBar->setVisible(ownBar);
}

}  // namespace zelk
