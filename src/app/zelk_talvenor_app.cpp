#include "app/zelk_talvenor_app.h"

#include "app/navigation/navigation_history_controller.h"
#include "app/router/app_router.h"
#include "app/router/app_router_builder.h"
#include "app/router/app_routes.h"
#include "app/router/router_refresh.h"
#include "app/router/router_view.h"
#include "app/shell/notice_host.h"
#include "app/shell/project_exit_guard.h"
#include "core/auth/auth_providers.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme_applier.h"

#include <QVBoxLayout>

namespace zelk {

namespace {

// Until the account subsystem keeps a sign-in state of its own, the session
// loaded at start is the state, and it never changes.
AuthStateReader startupAuthState(ProviderContainer& providers) {
  const AuthStateValue value = AuthStateValue::data(providers.read(initialAuthSessionProvider));
  return [value] { return value; };
}

}  // namespace

ZelkTalvenorApp::ZelkTalvenorApp(ProviderContainer& providers, SystemAppearance& system,
                                 const QString& platformStartRoute, QWidget* parent)
    : QWidget(parent),
      m_theme(new AppThemeApplier(providers, system, this)),
      m_history(new NavigationHistoryController(this)),
      m_refresh(new RouterRefresh(this)) {
  setObjectName(QStringLiteral("zelk-talvenor-app"));
  AppRouterSetup setup;
  setup.authState = startupAuthState(providers);
  setup.routes = appRoutes(AppRouteContext{&providers, {}});
  setup.refresh = m_refresh;
  setup.history = m_history;
  setup.platformStartRoute = platformStartRoute;
  m_router = buildAppRouter(std::move(setup));

  m_routerView = new RouterView;
  m_exitGuard = new ProjectExitGuard(providers, m_routerView, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_exitGuard);
  m_notices = new NoticeHost(this);
  m_routerView->setRouter(m_router.get());
}

ZelkTalvenorApp::~ZelkTalvenorApp() {
  // The pages go before the router they were built from.
  m_routerView->setRouter(nullptr);
}

}  // namespace zelk
