#pragma once
// A real project opened through the session controller, as the resilience
// centre finds it, and a listing of the package to tell what changed.
#include "database/project/project_database.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "shell/shell_fixture.h"
#include "support/sqlite_shell.h"
#include "support/temp_folders.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QMap>

namespace zelk::testing {

class CentreTest : public ShellTest {
 protected:
  std::shared_ptr<ProjectSession> open(const QString& projectId) {
    return blockingWait(container->notifier(projectSessionProvider)->openProject(projectId));
  }
  std::shared_ptr<ProjectSession> openNew() { return open(createPackage().projectId()); }
  void closeProject() { blockingWait(container->notifier(projectSessionProvider)->closeProject()); }
  std::shared_ptr<ProjectSession> current() {
    const AsyncValue<std::shared_ptr<ProjectSession>> value = container->read(projectSessionProvider);
    return value.valueOrNull() != nullptr ? *value.valueOrNull() : nullptr;
  }

  // Every entry below the folder (links not followed), files with a hash of
  // their content.
  static QMap<QString, QByteArray> tree(const QString& folder) {
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const QString name = QDir(folder).relativeFilePath(path);
      if (it.fileInfo().isDir()) {
        entries.insert(name, "<folder>");
      } else {
        entries.insert(name, QCryptographicHash::hash(readTextFile(path), QCryptographicHash::Sha256).toHex());
      }
    }
    return entries;
  }

  static QString shell(const ProjectSession& session, const QString& sql) {
    return sqliteShell(session.package().databaseFile(), sql);
  }
};

}  // namespace zelk::testing
