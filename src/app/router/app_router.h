#pragma once
#include "app/router/app_route.h"
#include "app/router/router_page.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace zelk {

class RouterRefresh;

struct AppRouterConfig {
  std::vector<AppRoute> routes;
  // Runs before every navigation and on every refresh signal.
  RouteRedirect redirect;
  RouterRefresh* refresh = nullptr;
  int redirectLimit = 5;
  QString initialLocation = QStringLiteral("/");
};

// The path router: a stack of pages, each a location resolved through the
// redirects and matched against the route list (first match wins).
class AppRouter final : public QObject {
  Q_OBJECT
 public:
  explicit AppRouter(AppRouterConfig config, QObject* parent = nullptr);
  ~AppRouter() override;

  // Opens the initial location unless a navigation happened already. The
  // router view calls it when the router is installed.
  void start();
  // Replaces the whole stack with the location.
  void go(const QString& location);
  // Opens the location on top of the current page.
  void push(const QString& location);
  bool canPop() const;
  // Throws StateError when only one page is left.
  void pop();
  // Runs the redirect again for the current location; a different outcome
  // replaces the stack, as go() would.
  void refresh();

  // The location shown, none before start and on the failure page.
  std::optional<QString> currentLocation() const;
  // nullptr before start.
  const RouterPage* currentPage() const;
  const std::vector<RouterPage>& pages() const { return m_pages; }
  const std::vector<AppRoute>& routes() const { return m_config.routes; }

  // Runs when the router is destroyed, last registered first.
  void addDisposeAction(std::function<void()> action);

 Q_SIGNALS:
  // The shown location or page stack changed.
  void locationChanged();

 private:
  RouterPage resolve(const QString& location);
  RouterPage failure(const QString& location, const QString& error);

  AppRouterConfig m_config;
  std::vector<RouterPage> m_pages;
  std::vector<std::function<void()>> m_disposeActions;
  quint64 m_nextPageId = 1;
};

}  // namespace zelk
