/*
 * Reads the database through a separate process, so a test sees what the file holds for another
 * program.
 */
#include "support/sqlite_shell.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace zelk::testing {

QString sqliteShell(const QString& databasePath, const QString& sql) {
  QProcess shell;
  shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), databasePath, sql});
  // A shell that could not be started also ends up here; one still running is killed when `shell`
  // is destroyed.
  if (!shell.waitForFinished(30000)) {
    ADD_FAILURE() << "sqlite3 did not finish: " << shell.errorString().toStdString();
    return {};
  }
  if (shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0) {
    ADD_FAILURE() << "sqlite3 failed: " << shell.readAllStandardError().toStdString();
    return {};
  }
  return QString::fromUtf8(shell.readAllStandardOutput());
}

}  // namespace zelk::testing
