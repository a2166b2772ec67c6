#pragma once
// Lifts the passphrase lock of a project: the passphrase is checked against
// the verifier in the project's `security_settings` row, and only a match
// clears the row's `locked` flag. Nothing here sets a passphrase or locks a
// project again. The passphrase and the derived key are never logged, shown
// or written anywhere.
#include "core/security/crypto/hmac_integrity.h"
#include "core/security/crypto/pbkdf2_key_deriver.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace zelk {

class ProjectDatabase;

class ProjectLockService {
 public:
  // The database must outlive every unlock started on it.
  explicit ProjectLockService(ProjectDatabase& database, Pbkdf2KeyDeriver deriver = {}, HmacIntegrity hmac = {});

  // True when the passphrase matched and the lock was cleared. A missing
  // row, salt or verifier counts as a wrong passphrase. A salt that is not
  // Base64 fails with FormatException; database errors pass through.
  QCoro::Task<bool> unlock(QString projectId, QString passphrase);

 private:
  ProjectDatabase& m_database;
  Pbkdf2KeyDeriver m_deriver;
  HmacIntegrity m_hmac;
};

}  // namespace zelk
