#include "bench_support.h"

#include "database/project/project_database_service.h"

#include <QApplication>
#include <QProcess>

#include <chrono>

namespace zelk::bench {

double seconds(const std::function<void()>& action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool runSqliteShell(const QString& path, const QByteArray& sql) {
  QProcess shell;
  shell.setStandardOutputFile(QProcess::nullDevice());
  shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), path});
  shell.write(sql);
  shell.closeWriteChannel();
  return shell.waitForFinished(-1) && shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0;
}

QApplication& application() {
  static int argc = 1;
  static char name[] = "zelk_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

bool FilledProjectDatabase::make(const QByteArray& fill) {
  createProjectDatabase(path);
  if (!runSqliteShell(path, fill)) return false;
  database = ProjectDatabaseService().open(path);
  return true;
}

}  // namespace zelk::bench
