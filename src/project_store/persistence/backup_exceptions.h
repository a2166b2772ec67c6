#pragma once
// Failures of backups and restores.
#include "core/errors.h"

#include <QString>

#include <exception>
#include <utility>
#include <vector>

namespace zelk {

// A backup that cannot be trusted; the live project was not touched.
ZELK_DECLARE_EXCEPTION(BackupIntegrityException, ZelkException)

// Area name to the error of its rollback, in the fixed area order.
using RollbackFailures = std::vector<std::pair<QString, std::exception_ptr>>;

// A restore failed and putting the live project back failed too; the
// emergency backup still holds the project as it was.
class BackupRollbackException : public ZelkException {
 public:
  BackupRollbackException(QString emergencyBackupPath, std::exception_ptr restoreError, RollbackFailures failures);
  QString typeName() const override { return QStringLiteral("BackupRollbackException"); }

  const QString& emergencyBackupPath() const { return m_emergencyBackupPath; }
  const std::exception_ptr& restoreError() const { return m_restoreError; }
  const RollbackFailures& failures() const { return m_failures; }

 private:
  QString m_emergencyBackupPath;
  std::exception_ptr m_restoreError;
  RollbackFailures m_failures;
};

}  // namespace zelk
