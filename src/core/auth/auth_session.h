#pragma once
#include <QString>
#include <QStringList>

#include <optional>

namespace zelk {

enum class AuthStatus { checking, authenticated, unauthenticated, guest, offline };

// The signed-in state the rest of the app reads.
struct AuthSession {
  AuthStatus status = AuthStatus::offline;
  QString displayName;
  std::optional<QString> signInProvider;
  QStringList linkedProviders;

  // The session used whenever none can be loaded: offline, "Offline User".
  static AuthSession offline() { return AuthSession{AuthStatus::offline, QStringLiteral("Offline User"), std::nullopt, {}}; }
  bool operator==(const AuthSession&) const = default;
};

}  // namespace zelk
