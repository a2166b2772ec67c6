#include "bench_support.h"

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

}  // namespace zelk::bench
