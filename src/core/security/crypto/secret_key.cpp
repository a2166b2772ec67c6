#include "core/security/crypto/secret_key.h"

#include "core/errors.h"

namespace zelk {

SecretKey::SecretKey(QByteArray bytes) : m_bytes(std::move(bytes)) {
  // The message names the expected length only, never the bytes.
  if (m_bytes.size() != kLength) throw ArgumentError(QStringLiteral("A secret key must have 32 bytes"));
}

}  // namespace zelk
