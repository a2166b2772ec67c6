/*
 * Runs the two account flows that wait on a dialog: linking another sign-in provider and entering
 * an OAuth client id. Each is a coroutine that checks its preconditions, opens a dialog over the
 * view's window, suspends until openUntilClosed() completes, then awaits the link or the save and
 * reports through notify(). The context is taken by value, so its guarded pointers live in the
 * coroutine frame and can be checked again after each wait.
 */
#include "app/router/account_dialog_actions.h"

#include "app/router/account_linking.h"
#include "app/router/add_sign_in_method_dialog.h"
#include "app/router/app_router.h"
#include "app/router/managed_oauth_configuration_dialog.h"
#include "app/router/oauth_client_id_dialog.h"
#include "core/async/completer.h"
#include "core/auth/auth_session.h"
#include "core/auth/oauth_client_id_wiring.h"

namespace zelk {

namespace {

using namespace std::chrono_literals;

// Opens the dialog and completes with what `read` takes from it as it
// closes; the dialog is deleted afterwards. When the dialog is destroyed
// without closing (its window went away) the result is none, and when the
// view goes away first the dialog closes: either way the flow ends rather
// than wait for ever.
template <typename T>
SharedFuture<std::optional<T>> openUntilClosed(QDialog* dialog, QWidget* view,
                                               std::function<std::optional<T>()> read) {
  const Completer<std::optional<T>> closed;
  // Both signals below can arrive for one dialog: closing it delivers the result, and its later
  // deletion calls this again with none. The first call wins.
  const auto finish = [closed](std::optional<T> result) {
    if (!closed.isCompleted()) closed.complete(std::move(result));
  };
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, read, finish] {
    finish(read());
    dialog->deleteLater();
  });
  // Touches only the completer, because the dialog's own members are already gone when destroyed
  // is emitted.
  QObject::connect(dialog, &QObject::destroyed, [finish] { finish(std::nullopt); });
  if (view != nullptr) QObject::connect(view, &QObject::destroyed, dialog, &QDialog::reject);
  dialog->open();
  return closed.future();
}

void notify(const AccountDialogContext& context, const QString& text,
            std::optional<std::chrono::milliseconds> duration = std::nullopt) {
  if (context.view && context.showNotice) context.showNotice(text, duration);
}

QCoro::Task<void> linkAccountProvider(AccountDialogContext context, std::shared_ptr<AccountLinking> linking,
                                      QString provider) {
  // Holding the exception lets linkFailureMessage() pick its text from the actual error after the
  // handler has ended.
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
  // The provider used to sign in counts as linked even when the list lacks it. With an empty list
  // and a sign-in through "google", only GitHub is offered; a duplicate does no harm, as the list
  // is just searched.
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
  // Guest and offline sessions go to the sign-in screen too. The "from" parameter matters there:
  // appRedirect() lets these two stay on the page because of it and would otherwise send them to
  // the dashboard.
  if (!session || session->status != AuthStatus::authenticated) {
    if (context.router) context.router->go(QStringLiteral("/login?from=account-cloud"));
    co_return;
  }
  if (!linking->canLinkProviders()) {
    notify(context, QStringLiteral("Account linking is not available."), 4s);
    co_return;
  }
  if (!context.view) co_return;

  // Window-modal over the view's window; a view that goes away closes it.
  auto* dialog = new AddSignInMethodDialog(linkableProviders(*session), context.view->window());
  const auto chosenProvider = [dialog] { return dialog->chosenProvider(); };
  const std::optional<QString> chosen = co_await openUntilClosed<QString>(dialog, context.view, chosenProvider);
  // Ends without linking when the dialog was dismissed or the view went away during the wait.
  if (!chosen || !context.view) co_return;
  co_await linkAccountProvider(context, std::move(linking), *chosen);
}

QCoro::Task<void> configureOAuthClientId(AccountDialogContext context, std::shared_ptr<OAuthClientIdWiring> wiring,
                                         QString providerId, QString displayName) {
  if (!context.view) co_return;
  QWidget* window = context.view->window();
  // A managed id leaves nothing to enter, so this branch does not wait for the dialog, which
  // deletes itself on closing.
  if (wiring->usesManagedClientId(providerId)) {
    auto* dialog = new ManagedOAuthConfigurationDialog(displayName, window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    co_return;
  }

  auto* dialog = new OAuthClientIdDialog(displayName, window);
  const auto enteredClientId = [dialog] { return dialog->clientId(); };
  const std::optional<QString> clientId = co_await openUntilClosed<QString>(dialog, context.view, enteredClientId);
  // An empty entry is treated like a cancelled dialog: nothing is stored and no notice appears.
  if (!clientId || clientId->isEmpty()) co_return;

  bool saved = false;
  try {
    co_await wiring->setClientId(*clientId, providerId);
    // Reached only if the awaited save did not throw, so the success notice cannot precede a
    // finished save.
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
