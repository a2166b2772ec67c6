#pragma once
#include "core/errors.h"
#include "core/security/credential_store.h"

namespace zelk {

ZELK_DECLARE_EXCEPTION(CredentialStoreException, ZelkException)

// The credential store over the platform's secure storage (the Secret Service
// here, the credential vault on Windows). Keys are passed through unchanged;
// there is no cache and no fallback to a plain file.
class SecureCredentialStore final : public CredentialStore {
 public:
  explicit SecureCredentialStore(QString serviceName = QStringLiteral("ZelkTalvenor"));

  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<void> write(QString key, QString value) override;
  QCoro::Task<void> remove(QString key) override;

  // The one instance shared by all callers.
  static SecureCredentialStore& instance();

 private:
  QString m_service;
};

}  // namespace zelk
