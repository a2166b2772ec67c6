#pragma once
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zelk {

class AccountLinking;
class AppRouter;
class OAuthClientIdWiring;
struct AuthSession;

// Shows a notice at the foot of the window; no duration means the host's
// default.
using NoticeSink = std::function<void(const QString& text, std::optional<std::chrono::milliseconds> duration)>;

// The account actions that open dialogs. `view` is the screen that asked: the
// dialogs are window-modal over its window, and a result that arrives after
// the view is gone is dropped without a notice.
struct AccountDialogContext {
  QPointer<QWidget> view;
  QPointer<AppRouter> router;
  NoticeSink showNotice;
};

// The providers that can still be linked to the session, as (id, label) in the
// order offered.
QList<std::pair<QString, QString>> linkableProviders(const AuthSession& session);

// "Add another sign-in method": without a signed-in session, the sign-in
// screen opened from the account centre; otherwise a dialog of the providers
// not yet linked, and the link of the one chosen.
QCoro::Task<void> openAccountProviderLinkDialog(AccountDialogContext context, std::shared_ptr<AccountLinking> linking);

// Configure a connector's OAuth client id: a notice dialog when the release
// supplies the id, else a dialog that asks for it and stores it.
QCoro::Task<void> configureOAuthClientId(AccountDialogContext context, std::shared_ptr<OAuthClientIdWiring> wiring,
                                         QString providerId, QString displayName);

}  // namespace zelk
