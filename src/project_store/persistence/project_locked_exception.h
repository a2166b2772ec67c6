#pragma once
#include "core/errors.h"

namespace zelk {

// The project is locked by passphrase; the shell answers with its lock
// screen. The message is the text form "ProjectLockedException(projectId: <id>)".
class ProjectLockedException : public ZelkException {
 public:
  explicit ProjectLockedException(QString projectId)
      : ZelkException(QStringLiteral("ProjectLockedException(projectId: ") + projectId + QStringLiteral(")")),
        m_projectId(std::move(projectId)) {}
  QString typeName() const override { return QStringLiteral("ProjectLockedException"); }
  const QString& projectId() const { return m_projectId; }

 private:
  QString m_projectId;
};

}  // namespace zelk
