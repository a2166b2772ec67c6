#pragma once
// Lifts the passphrase lock of a project: the passphrase is checked against
// the verifier in the project's `security_settings` row, and only a match
// clears the row's `locked` flag. Nothing here sets a passphrase or locks a
// project again. The passphrase and the derived key are never logged, shown
// or written anywhere.
#include "core/errors.h"
#include "core/security/crypto/hmac_integrity.h"
#include "core/security/crypto/pbkdf2_key_deriver.h"

#include <QString>

#include <cstdint>

#include <qcoro/qcorotask.h>

namespace zelk {

class ProjectDatabase;

// The lock row holds a value no lock of this program has, so deriving a key
// from it is refused.
ZELK_DECLARE_EXCEPTION(ProjectLockSettingsDamagedException, ZelkException)

class ProjectLockService {
 public:
  // More rounds than any lock is made with; beyond this the derivation would
  // hold its worker, which cannot be cancelled, for minutes.
  static constexpr std::int64_t kMaximumKdfIterations = 10'000'000;

  // The database must outlive every unlock started on it.
  explicit ProjectLockService(ProjectDatabase& database, Pbkdf2KeyDeriver deriver = {}, HmacIntegrity hmac = {});

  // True when the passphrase matched and the lock was cleared. A missing
  // row, salt or verifier, and a salt that is not Base64, count as a wrong
  // passphrase. An iteration count above kMaximumKdfIterations fails with
  // ProjectLockSettingsDamagedException; database errors pass through.
  QCoro::Task<bool> unlock(QString projectId, QString passphrase);

 private:
  ProjectDatabase& m_database;
  Pbkdf2KeyDeriver m_deriver;
  HmacIntegrity m_hmac;
};

}  // namespace zelk
