#pragma once
// What start-up asks of the account subsystem: the stored sign-in session and
// the registration of the sign-in callback scheme. Until that subsystem is
// built, the defaults give what its failure paths give: the offline session,
// and a registration that is not in place.
#include "core/auth/auth_session.h"

#include <functional>
#include <qcoro/qcorotask.h>

namespace zelk {

struct StartupServices {
  // Never fails in its real form; start-up still treats a failure as the
  // offline session.
  std::function<QCoro::Task<AuthSession>()> loadAuthSession;
  // True when the callback scheme is registered; never fails.
  std::function<QCoro::Task<bool>()> ensureProtocolRegistered;

  static StartupServices defaults();
};

// Loads the session through `services`, falling back to the offline session
// on any error.
QCoro::Task<AuthSession> loadStartupSession(StartupServices services);

}  // namespace zelk
