/*
 * Decides for a requested location whether to stay, given as nullopt, or where to go instead. The
 * checks run in order: the capability guard, the intro splash, a sign-in state still unsettled,
 * then the session's status.
 */
#include "app/router/app_redirect.h"

#include "app/router/route_location.h"
#include "core/capabilities/route_capability_guard.h"

namespace zelk {

namespace {

const QString kSplash = QStringLiteral("/splash");
const QString kLogin = QStringLiteral("/login");
const QString kDashboard = QStringLiteral("/dashboard");

bool isAuthRoute(const QString& path) {
  return path == kLogin || path == QLatin1String("/register") || path == QLatin1String("/forgot-password");
}

std::optional<QString> stayOnSplashOrGoThere(const QString& path) {
  if (path == kSplash) return std::nullopt;
  return kSplash;
}

}  // namespace

std::optional<QString> appRedirect(const RouteLocation& location, const AuthStateValue& auth,
                                   const RouteCapabilityGuard& guard) {
  const QString& path = location.path();
  // Comes first, so a guarded path gets its fallback whatever the sign-in state.
  if (auto fallback = guard.redirectFor(path)) return fallback;

  // The intro splash shows whatever the sign-in state.
  if (path == kSplash && location.queryParameter(QStringLiteral("intro")) == QLatin1String("1")) return std::nullopt;

  const std::optional<AuthSession>& session = auth.session;
  // Loading with a session already present falls through, so a reload does not throw the user back
  // to the splash.
  if (auth.phase == AuthStateValue::Phase::loading && !session) return stayOnSplashOrGoThere(path);
  if (session && session->status == AuthStatus::checking) return stayOnSplashOrGoThere(path);
  if (!session) return kLogin;

  const bool authRoute = isAuthRoute(path);
  // Counts only on the auth routes: "/login?from=account-cloud" qualifies,
  // "/dashboard?from=account-cloud" does not.
  const bool fromCloud =
      authRoute && location.queryParameter(QStringLiteral("from")) == QLatin1String("account-cloud");
  switch (session->status) {
    case AuthStatus::unauthenticated:
      if (authRoute) return std::nullopt;
      return kLogin;
    case AuthStatus::authenticated:
    case AuthStatus::guest:
    case AuthStatus::offline:
      // A guest on "/dashboard" stays, while one on plain "/splash" or "/login" goes on to the
      // dashboard.
      if (!authRoute && path != kSplash) return std::nullopt;
      // A guest or offline user who came from the account centre may sign in
      // to an account; a signed-in one has nothing to do there.
      if (fromCloud && session->status != AuthStatus::authenticated) return std::nullopt;
      return kDashboard;
    case AuthStatus::checking:
      break;
  }
  return std::nullopt;
}

RouteRedirect makeAppRedirect(AuthStateReader auth, std::shared_ptr<const RouteCapabilityGuard> guard) {
  // The auth state is read on each call, so a redirect sees the current session. The guard is
  // dereferenced unchecked and must not be null.
  return [auth = std::move(auth), guard = std::move(guard)](const RouterState& state) {
    return appRedirect(RouteLocation::parse(state.location), auth(), *guard);
  };
}

}  // namespace zelk
