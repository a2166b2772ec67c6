/*
 * Wraps the direct hmacSha256 call in a coroutine so that callers can await it.
 */
#include "core/security/crypto/hmac_integrity.h"

#include "core/crypto/crypto.h"

namespace zelk {

QCoro::Task<QByteArray> HmacIntegrity::sign(SecretKey key, QByteArray data) const {
  co_return hmacSha256(key.bytes(), data);
}

}  // namespace zelk
