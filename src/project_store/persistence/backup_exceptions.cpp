/*
 * Builds the message for a restore whose rollback failed as well, and keeps its parts for whoever
 * catches the exception.
 */
#include "project_store/persistence/backup_exceptions.h"

#include "core/diagnostics/error_hooks.h"

#include <QStringList>

namespace zelk {

namespace {

QString rollbackMessage(const QString& path, const std::exception_ptr& restoreError, const RollbackFailures& failures) {
  QStringList areas;
  // The text lists area names only, in the order given; the error of each rollback is reached
  // through failures().
  for (const auto& failure : failures) areas.push_back(failure.first);
  return QStringLiteral("restore failed and rollback is incomplete for ") + areas.join(QStringLiteral(", ")) +
         QStringLiteral(". Restore error: ") + errorText(restoreError) +
         QStringLiteral(". Emergency backup retained at ") + path;
}

}  // namespace

// The base class is initialised before the members, so the message is built while the parameters
// are still whole. Moving them any earlier would leave it without its path and areas.
BackupRollbackException::BackupRollbackException(QString emergencyBackupPath, std::exception_ptr restoreError,
                                                 RollbackFailures failures)
    : ZelkException(rollbackMessage(emergencyBackupPath, restoreError, failures)),
      m_emergencyBackupPath(std::move(emergencyBackupPath)),
      m_restoreError(std::move(restoreError)),
      m_failures(std::move(failures)) {}

}  // namespace zelk
