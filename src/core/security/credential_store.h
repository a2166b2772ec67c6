#pragma once
#include <QString>

#include <optional>
#include <qcoro/qcorotask.h>

namespace zelk {

// Small key-value store of secrets (API keys, session tokens, grant records)
// kept in the operating system's credential vault, never in project or
// preference files. Errors of the vault reach the caller.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
  virtual QCoro::Task<void> write(QString key, QString value) = 0;
  virtual QCoro::Task<void> remove(QString key) = 0;
};

}  // namespace zelk
