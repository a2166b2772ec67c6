#pragma once
// Takes sign-in callback addresses from the start arguments (and from a
// running instance's hand-over) and gives each to the one party waiting for
// it: the account service's identity provider, else the connector flow.
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace zelk {

class AuthIdentityProvider;

using OAuthCallbackHandler = std::function<QCoro::Task<void>(QUrl)>;

class OAuthCallbackBootstrap {
 public:
  explicit OAuthCallbackBootstrap(OAuthCallbackHandler handler);
  // True when a callback address was found and handled without error; a
  // failure of the handler is swallowed.
  QCoro::Task<bool> process(QStringList arguments);

 private:
  OAuthCallbackHandler m_handler;
};

// The dispatch: the identity provider first when it is the account
// service's; what it does not take goes to `connectors` (which refuses it
// while no connector authorisation was started).
OAuthCallbackHandler makeOAuthCallbackDispatch(std::shared_ptr<AuthIdentityProvider> identity,
                                               OAuthCallbackHandler connectors);

}  // namespace zelk
