/*
 * Turns bytes from the given random source into the verifier, challenge and state of one browser
 * flow.
 */
#include "core/auth/pkce.h"

#include "core/crypto/crypto.h"
#include "core/errors.h"

namespace zelk {

namespace {

QString randomText(const SecureRandomSource& random, int count) {
  const QByteArray bytes = random(count);
  // A short result is refused, because encoding it would give a weaker secret without any sign of
  // it.
  if (bytes.size() != count) throw StateError(QStringLiteral("The random source gave too few bytes"));
  return base64UrlEncodeNoPadding(bytes);
}

}  // namespace

QString pkceChallengeFor(const QString& codeVerifier) {
  // The hash covers the verifier's text and not its raw bytes, since the text is what the service
  // later receives and hashes to compare.
  return base64UrlEncodeNoPadding(sha256(codeVerifier.toUtf8()));
}

PkceValues generatePkceValues(const SecureRandomSource& random) {
  PkceValues values;
  values.codeVerifier = randomText(random, 48);
  values.codeChallenge = pkceChallengeFor(values.codeVerifier);
  values.state = randomText(random, 24);
  return values;
}

SecureRandomSource systemSecureRandom() {
  return [](int count) { return secureRandomBytes(count); };
}

}  // namespace zelk
