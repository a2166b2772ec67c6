#pragma once
#include "core/security/crypto/secret_key.h"

#include <QByteArray>

#include <qcoro/qcorotask.h>

namespace zelk {

// HMAC-SHA-256 under a derived key; one MAC is cheap, so it runs in place.
class HmacIntegrity {
 public:
  QCoro::Task<QByteArray> sign(SecretKey key, QByteArray data) const;
};

}  // namespace zelk
