#pragma once
#include <QString>
#include <QStringList>

#include <optional>

namespace zelk {

// Stored by member name, so the order and the names are part of the format.
enum class AuthStatus { checking, authenticated, unauthenticated, guest, offline };

// Who is using the app. Guest, offline and signed-out sessions carry no
// account fields.
struct AuthSession {
  AuthSession() = default;
  // In field order; what is left out is none or empty.
  explicit AuthSession(AuthStatus status, std::optional<QString> displayName = {},
                       std::optional<QString> signInProvider = {}, QStringList linkedProviders = {},
                       std::optional<QString> userId = {}, std::optional<QString> email = {})
      : status(status),
        displayName(std::move(displayName)),
        signInProvider(std::move(signInProvider)),
        linkedProviders(std::move(linkedProviders)),
        userId(std::move(userId)),
        email(std::move(email)) {}

  AuthStatus status = AuthStatus::offline;
  std::optional<QString> displayName;
  // "google" or "github": the provider the account-service sign-in used.
  std::optional<QString> signInProvider;
  // No duplicates, in first-seen order.
  QStringList linkedProviders;
  std::optional<QString> userId;
  std::optional<QString> email;

  static AuthSession offline() {
    return AuthSession{AuthStatus::offline, QStringLiteral("Offline User")};
  }
  static AuthSession guest() { return AuthSession{AuthStatus::guest, QStringLiteral("Guest")}; }
  static AuthSession signedOut() { return AuthSession{AuthStatus::unauthenticated}; }
  bool operator==(const AuthSession&) const = default;
};

}  // namespace zelk
