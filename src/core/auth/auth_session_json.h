#pragma once
// The `session.json` form of a session: {"status","displayName","userId",
// "email"}, compact. The sign-in provider and the linked providers are not
// stored.
#include "core/auth/auth_session.h"
#include "core/errors.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace zelk {

// A field of the stored session has the wrong JSON type.
ZELK_DECLARE_EXCEPTION(AuthSessionTypeError, ZelkException)

QString authStatusName(AuthStatus status);
std::optional<AuthStatus> authStatusFromName(const QString& name);

class AuthSessionJson {
 public:
  static nlohmann::ordered_json toJson(const AuthSession& session);
  // Throws FormatException for a missing or unknown status and
  // AuthSessionTypeError for a field of the wrong type; other keys are ignored.
  static AuthSession fromMap(const nlohmann::ordered_json& map);
};

}  // namespace zelk
