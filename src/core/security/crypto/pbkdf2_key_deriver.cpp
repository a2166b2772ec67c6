/*
 * Derives a key by clamping the count, running the hash on a worker and wrapping the resulting
 * bytes in a SecretKey.
 */
#include "core/security/crypto/pbkdf2_key_deriver.h"

#include "core/async/worker.h"
#include "core/crypto/crypto.h"

#include <algorithm>
#include <limits>

namespace zelk {

namespace {

QCoro::Task<QByteArray> deriveOnWorker(int iterations, QByteArray passphrase, QByteArray salt) {
  // The closure owns its inputs, so the worker holds no reference into the coroutine.
  auto work = [iterations, passphrase = std::move(passphrase), salt = std::move(salt)] {
    return pbkdf2HmacSha256(passphrase, salt, iterations, SecretKey::kLength);
  };
  co_return co_await async::runOnWorker(std::move(work));
}

}  // namespace

QCoro::Task<SecretKey> Pbkdf2KeyDeriver::derive(std::int64_t iterations, QString passphrase, QByteArray salt) const {
  // Clamped before the cast so that no value wraps: 0 becomes 1, and 3000000000 becomes 2147483647
  // with a 32-bit int.
  const auto count = static_cast<int>(
      std::clamp<std::int64_t>(iterations, 1, std::numeric_limits<int>::max()));
  QByteArray key = co_await deriveOnWorker(count, passphrase.toUtf8(), std::move(salt));
  co_return SecretKey(std::move(key));
}

}  // namespace zelk
