/*
 * Builds the account centre page and the callbacks through which it navigates and opens dialogs.
 * The callbacks are handed to the screen's constructor, so they exist before the screen does; they
 * share a slot that is filled once the screen is made and read when an action runs. Router and
 * screen are held through QPointer, so an action that outlives either finds null.
 */
#include "app/router/account_cloud_center_route.h"

#include "app/router/account_dialog_actions.h"
#include "app/router/account_linking.h"
#include "app/router/app_router.h"
#include "app/router/route_location.h"
#include "core/async/launch_action.h"
#include "core/auth/auth_controller.h"
#include "core/routing/router_state.h"
#include "core/security/credential_store_provider.h"
#include "core/state/provider_container.h"
#include "design_system/notice_host.h"
#include "features/account/presentation/account_cloud_center_screen.h"
#include "features/connectors/application/account_cloud_connect_wiring.h"
#include "features/connectors/application/account_link_failure_message.h"
#include "features/connectors/application/connector_providers.h"

#include <QPointer>

namespace zelk {

namespace {

// Linking through the app's auth controller.
class ControllerAccountLinking final : public AccountLinking {
 public:
  // The container is borrowed, not owned, and has to outlive this object, which a running link
  // flow keeps alive through a shared_ptr.
  explicit ControllerAccountLinking(ProviderContainer& providers) : m_providers(providers) {}

  std::optional<AuthSession> currentSession() const override {
    // The local state keeps the value in place while the session is copied out of it; a state
    // without a value reads as no session.
    const AsyncValue<AuthSession> state = m_providers.read(authControllerProvider);
    return state.valueOrNull() != nullptr ? std::optional<AuthSession>(*state.valueOrNull()) : std::nullopt;
  }
  bool canLinkProviders() const override { return m_providers.notifier(authControllerProvider)->hasAccountService(); }
  QCoro::Task<void> linkWithProvider(QString provider) override {
    return m_providers.notifier(authControllerProvider)->linkWithProvider(std::move(provider));
  }
  QString linkFailureMessage(const QString& provider, std::exception_ptr error) const override {
    return accountLinkFailureMessage(provider, error);
  }

 private:
  ProviderContainer& m_providers;
};

}  // namespace

QString accountCloudCenterLocation(const QString& tabSlug) {
  return RouteLocation::build(QStringLiteral("/account/cloud-center"), {{QStringLiteral("tab"), tabSlug}}).text();
}

QWidget* buildAccountCloudCenter(ProviderContainer& providers, AppRouter& router, const RouterState& state) {
  const std::optional<QString> tab = RouteLocation::parse(state.location).queryParameter(QStringLiteral("tab"));
  const QPointer<AppRouter> target(&router);
  auto screen = std::make_shared<QPointer<QWidget>>();
  // Called anew for each action, after the slot is filled. Making the context once at this point
  // would fix its view to null.
  const auto context = [screen, target]() {
    QPointer<QWidget> view = *screen;
    return AccountDialogContext{view, target,
                                [view](const QString& text, std::optional<std::chrono::milliseconds> duration) {
                                  // Checked when the notice is due, since the screen may have gone
                                  // during the wait; with no view or no host the text is dropped.
                                  if (NoticeHost* host = view ? NoticeHost::of(view) : nullptr)
                                    host->show(text, duration);
                                }};
  };
  AccountCloudCenterActions actions;
  actions.openTab = [target](const QString& slug) {
    if (target) target->push(accountCloudCenterLocation(slug));
  };
  actions.push = [target](const QString& location) {
    if (target) target->push(location);
  };
  ProviderContainer* container = &providers;
  actions.addSignInMethod = [context, container, screen] {
    async::launchAction(
        *screen, QStringLiteral("Add sign-in method"),
        openAccountProviderLinkDialog(context(), std::make_shared<ControllerAccountLinking>(*container)));
  };
  actions.configureClientId = [context, container, screen](const ProviderConnectorEntry& entry) {
    // When the provider yields no wiring, one over the credential store is made for this call, and
    // the flow owns it from then on.
    std::shared_ptr<OAuthClientIdWiring> wiring = container->read(oauthWiringProvider);
    if (!wiring) wiring = std::make_shared<AccountCloudConnectWiring>(container->read(credentialStoreProvider));
    // The id and name are passed by value because the dialog flow can outlast the entry reference.
    async::launchAction(*screen, QStringLiteral("Configure client ID"),
                        configureOAuthClientId(context(), std::move(wiring), entry.providerId(), entry.displayName()));
  };
  // Made without a parent, so the caller takes it over. The slot is filled on the next line, and
  // until then the actions see no view.
  auto* page = new AccountCloudCenterScreen(providers, tab, std::move(actions));
  *screen = page;
  return page;
}

}  // namespace zelk
