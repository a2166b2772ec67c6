#include "app/zelk_talvenor_app.h"

#include "app/navigation/navigation_history_controller.h"
#include "app/router/app_router.h"
#include "app/router/app_router_builder.h"
#include "app/router/app_routes.h"
#include "app/router/router_refresh.h"
#include "app/router/router_view.h"
#include "app/shell/project_exit_guard.h"
#include "app/shell/unsaved_edits_question.h"
#include "core/async/launch_action.h"
#include "core/async/launch.h"
#include "core/auth/auth_controller.h"
#include "core/auth/auth_providers.h"
#include "core/platform/text_scale.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme_applier.h"
#include "design_system/notice_host.h"
#include "features/auth/application/auth_router_state.h"
#include "features/poster/presentation/poster_size_choice.h"

#include <QVBoxLayout>

namespace zelk {

namespace {

// A fire-and-forget sign-in step of the auth controller. Plain launch: no
// window to anchor to; its failure shows on the sign-in page through the
// controller's state.
std::function<void()> signInWith(ProviderContainer& providers, const QString& provider) {
  return [&providers, provider] { async::launch(providers.notifier(authControllerProvider)->loginWithProvider(provider)); };
}

// Signing out ends the user's work in the open project: it closes first,
// asking about an edit that could not be saved, and a user who stays stays
// signed in. Sign-out itself cannot fail; it only forgets remote errors.
QCoro::Task<void> signOutAfterClosing(ProviderContainer* providers, QPointer<QWidget> anchor) {
  const ProjectCloseOutcome closed = co_await closeProjectAsking(providers, anchor, ProjectLeaving::closingProject);
  if (closed.kind == ProjectCloseOutcome::Kind::stayed) co_return;
  // A close that failed otherwise must not keep the user signed in.
  if (closed.error) async::reportActionFailure(anchor.data(), nullptr, QStringLiteral("Close project"), closed.error);
  co_await providers->notifier(authControllerProvider)->logout();
}

}  // namespace

ZelkTalvenorApp::ZelkTalvenorApp(ProviderContainer& providers, SystemAppearance& system,
                                 const QString& platformStartRoute, QWidget* parent)
    : QWidget(parent),
      m_theme(new AppThemeApplier(providers, system, this)),
      m_history(new NavigationHistoryController(this)),
      m_refresh(new RouterRefresh(this)) {
  setObjectName(QStringLiteral("zelk-talvenor-app"));
  PosterSizeChoice::instance().setPreferences(providers.read(userPreferencesProvider));
  AppRouterSetup setup;
  setup.authState = authStateReaderFor(providers);
  AppRouteContext routes;
  routes.providers = &providers;
  routes.history = m_history;
  routes.signOut = [&providers, self = QPointer<QWidget>(this)] {
    if (self) async::launchAction(self, QStringLiteral("Sign out"), signOutAfterClosing(&providers, self));
  };
  routes.signInWithGoogle = signInWith(providers, QStringLiteral("google"));
  routes.signInWithGitHub = signInWith(providers, QStringLiteral("github"));
  setup.routes = appRoutes(routes);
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
  m_routerView->setHistory(m_history);
  m_routerView->setRouter(m_router.get());
  // The redirect reads the sign-in state afresh whenever it changes.
  m_authChanges = std::make_unique<ProviderSubscription>(providers.listen(
      authControllerProvider, [refresh = m_refresh](const AsyncValue<AuthSession>&) { refresh->notify(); }));
}

ZelkTalvenorApp::~ZelkTalvenorApp() {
  m_authChanges.reset();
  // The pages go before the router they were built from.
  m_routerView->setRouter(nullptr);
}

}  // namespace zelk
