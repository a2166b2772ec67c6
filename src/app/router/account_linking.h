#pragma once
#include "core/auth/auth_session.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace zelk {

// What adding another sign-in method needs of the sign-in subsystem: its
// current session, whether its identity provider can link accounts, the link
// itself and the text of a failed link.
class AccountLinking {
 public:
  virtual ~AccountLinking() = default;
  virtual std::optional<AuthSession> currentSession() const = 0;
  // Only the account service's own identity provider links accounts.
  virtual bool canLinkProviders() const = 0;
  // Completes once the provider is linked and the session updated.
  virtual QCoro::Task<void> linkWithProvider(QString provider) = 0;
  virtual QString linkFailureMessage(const QString& provider, std::exception_ptr error) const = 0;
};

}  // namespace zelk
