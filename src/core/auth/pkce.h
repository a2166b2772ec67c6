#pragma once
// The secrets of one browser flow: the PKCE verifier and its S256
// challenge, and the state that ties the callback to the flow. Never shown,
// logged or stored.
#include <QByteArray>
#include <QString>

#include <functional>

namespace zelk {

// `count` cryptographically secure random bytes.
using SecureRandomSource = std::function<QByteArray(int count)>;

struct PkceValues {
  QString codeVerifier;  // 48 random bytes, Base64-URL without "=": 64 characters
  QString codeChallenge;  // SHA-256 of the verifier, the same form: 43 characters
  QString state;  // 24 random bytes, the same form: 32 characters
};

// Made in the order verifier, challenge, state.
PkceValues generatePkceValues(const SecureRandomSource& random);
QString pkceChallengeFor(const QString& codeVerifier);

// The app's secure random source.
SecureRandomSource systemSecureRandom();

}  // namespace zelk
