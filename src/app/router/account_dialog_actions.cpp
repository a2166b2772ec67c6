#include "app/router/account_dialog_actions.h"

#include "app/router/account_linking.h"
#include "app/router/add_sign_in_method_dialog.h"
#include "app/router/app_router.h"
#include "app/router/managed_oauth_configuration_dialog.h"
#include "app/router/oauth_client_id_dialog.h"
#include "app/router/oauth_client_id_wiring.h"
#include "core/auth/auth_session.h"

#include <qcoro/qcorosignal.h>

namespace zelk {

namespace {

using namespace std::chrono_literals;

void notify(const AccountDialogContext& context, const QString& text,
            std::optional<std::chrono::milliseconds> duration = std::nullopt) {
  if (context.view && context.showNotice) context.showNotice(text, duration);
}

QCoro::Task<void> linkAccountProvider(AccountDialogContext context, std::shared_ptr<AccountLinking> linking,
                                      QString provider) {
  std::exception_ptr failure;
  try {
    co_await linking->linkWithProvider(provider);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    notify(context, linking->linkFailureMessage(provider, failure));
  } else {
    notify(context, provider + QStringLiteral(" account connected."));
  }
}

}  // namespace

QList<std::pair<QString, QString>> linkableProviders(const AuthSession& session) {
  QStringList linked = session.linkedProviders;
  if (session.signInProvider) linked << *session.signInProvider;
  QList<std::pair<QString, QString>> offered;
  const QList<std::pair<QString, QString>> all = {{QStringLiteral("google"), QStringLiteral("Google")},
                                                  {QStringLiteral("github"), QStringLiteral("GitHub")}};
  for (const auto& provider : all) {
    if (!linked.contains(provider.first)) offered << provider;
  }
  return offered;
}

QCoro::Task<void> openAccountProviderLinkDialog(AccountDialogContext context, std::shared_ptr<AccountLinking> linking) {
  const std::optional<AuthSession> session = linking->currentSession();
  if (!session || session->status != AuthStatus::authenticated) {
    if (context.router) context.router->go(QStringLiteral("/login?from=account-cloud"));
    co_return;
  }
  if (!linking->canLinkProviders()) {
    notify(context, QStringLiteral("Account linking is not available."), 4s);
    co_return;
  }
  if (!context.view) co_return;

  // Parented to the window, not the view, so that closing it still resumes
  // this flow when the view went away meanwhile.
  auto* dialog = new AddSignInMethodDialog(linkableProviders(*session), context.view->window());
  dialog->open();
  co_await qCoro(dialog, &QDialog::finished);
  const std::optional<QString> chosen = dialog->chosenProvider();
  dialog->deleteLater();
  if (!chosen || !context.view) co_return;
  co_await linkAccountProvider(context, std::move(linking), *chosen);
}

QCoro::Task<void> configureOAuthClientId(AccountDialogContext context, std::shared_ptr<OAuthClientIdWiring> wiring,
                                         QString providerId, QString displayName) {
  if (!context.view) co_return;
  QWidget* window = context.view->window();
  if (wiring->usesManagedClientId(providerId)) {
    auto* dialog = new ManagedOAuthConfigurationDialog(displayName, window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    co_return;
  }

  auto* dialog = new OAuthClientIdDialog(displayName, window);
  dialog->open();
  co_await qCoro(dialog, &QDialog::finished);
  const std::optional<QString> clientId = dialog->clientId();
  dialog->deleteLater();
  if (!clientId || clientId->isEmpty()) co_return;

  bool saved = false;
  try {
    co_await wiring->setClientId(*clientId, providerId);
    saved = true;
  } catch (...) {
    // Every failure gets the same notice below.
  }
  if (saved) {
    notify(context, displayName + QStringLiteral(" client ID saved."));
  } else {
    notify(context, QStringLiteral("Could not save ") + displayName + QStringLiteral(" configuration."));
  }
}

}  // namespace zelk
