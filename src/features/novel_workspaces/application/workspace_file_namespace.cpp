#include "features/novel_workspaces/application/workspace_file_namespace.h"

#include "core/errors.h"
#include "core/platform/paths.h"

#include <QRegularExpression>

namespace zelk {

namespace {

void validateIdentifier(const QString& identifier) {
  if (!WorkspaceFileNamespace::isValidWorkspaceIdentifier(identifier)) {
    throw ArgumentError(
        QStringLiteral("Invalid argument (novelWorkspaceId): must be a safe workspace identifier: \"%1\"")
            .arg(identifier));
  }
}

}  // namespace

QString WorkspaceFileNamespace::novelRoot() const {
  return paths::join(m_package.root(), QStringLiteral("workspaces"), QStringLiteral("novels"));
}

QString WorkspaceFileNamespace::novelDirectory(const QString& novelWorkspaceId) const {
  validateIdentifier(novelWorkspaceId);
  return paths::join(novelRoot(), novelWorkspaceId);
}

bool WorkspaceFileNamespace::isValidWorkspaceIdentifier(const QString& identifier) {
  // Character classes spelt out rather than \w: without Unicode mode they
  // are ASCII, and spelt out they stay so.
  static const QRegularExpression pattern(QStringLiteral("\\A[A-Za-z0-9][A-Za-z0-9_-]{0,127}\\z"));
  return pattern.match(identifier).hasMatch();
}

}  // namespace zelk
