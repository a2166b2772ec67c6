/*
 * Checks a passphrase by deriving a key from it with the row's salt and iteration count, signing
 * the project id with that key and comparing the Base64 of the signature with the stored hash. The
 * refusals that need no derivation come first. The one write comes last, after the match and the
 * fold gate, so a false result leaves the row as it was.
 */
#include "project_store/lock/project_lock_service.h"

#include "core/crypto/crypto.h"
#include "database/project/project_database.h"
#include "database/project/tables/security_settings.h"
#include "database/sql/fold_gate_pass.h"

namespace zelk {

ProjectLockService::ProjectLockService(ProjectDatabase& database, Pbkdf2KeyDeriver deriver, HmacIntegrity hmac)
    : m_database(database), m_deriver(deriver), m_hmac(hmac) {}

QCoro::Task<bool> ProjectLockService::unlock(QString projectId, QString passphrase) {
  using db::SecuritySettingsTable;
  const std::optional<db::SecuritySetting> row =
      m_database.securitySettings().selectOne({.where = SecuritySettingsTable::projectId.equals(projectId)});
  if (!row || !row->passphraseSalt() || !row->passphraseHash()) co_return false;

  // A count of exactly 10,000,000 still passes; 10,000,001 throws before any derivation starts.
  if (row->kdfIterations() > kMaximumKdfIterations) {
    throw ProjectLockSettingsDamagedException(QStringLiteral("Damaged passphrase lock: iteration count %1 is above %2")
                                                  .arg(row->kdfIterations())
                                                  .arg(kMaximumKdfIterations));
  }
  // No passphrase matches a salt that cannot be decoded.
  QByteArray salt;
  try {
    salt = base64Decode(*row->passphraseSalt());
  } catch (const FormatException&) {
    co_return false;
  }
  const SecretKey key = co_await m_deriver.derive(row->kdfIterations(), std::move(passphrase), salt);
  // The project id is the signed message, so a verifier copied from another project's row does not
  // match, even with the same passphrase and salt.
  const QByteArray verifier = co_await m_hmac.sign(key, projectId.toUtf8());

  // The stored text must match exactly (padding and case included); compared
  // in constant time so the time taken reveals nothing about the verifier.
  if (!constantTimeEquals(base64Encode(verifier).toUtf8(), row->passphraseHash()->toUtf8())) co_return false;

  // Held in a named local so that the pass lives until the coroutine ends; a discarded result
  // would be destroyed before the update below runs.
  const sql::FoldGate::Pass passed = co_await sql::passFoldGate(m_database);
  m_database.update(db::SecuritySettingsCompanion{.locked = false}, SecuritySettingsTable::projectId.equals(projectId));
  co_return true;
}

}  // namespace zelk
