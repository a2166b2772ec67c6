#pragma once
// PBKDF2 with HMAC-SHA-256 and a 32-byte key, run on a worker so that the
// UI thread stays responsive during the iterations.
#include "core/security/crypto/secret_key.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <qcoro/qcorotask.h>

namespace zelk {

class Pbkdf2KeyDeriver {
 public:
  // The worker receives only the count, the passphrase and the salt, and
  // hands back the key bytes. A count below 1 counts as 1; a count beyond
  // what the primitive takes is clamped to its largest value.
  QCoro::Task<SecretKey> derive(std::int64_t iterations, QString passphrase, QByteArray salt) const;
};

}  // namespace zelk
