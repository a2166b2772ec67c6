#pragma once
// Runs a program with an argument list (never through a shell) and waits for
// it. Tests replace it with a fake that records the calls.
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

#include <qcoro/qcorotask.h>

namespace zelk {

struct ProcessResult {
  // False when the program could not be started at all.
  bool started = false;
  int exitCode = -1;
  QByteArray standardOutput;
};

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  virtual QCoro::Task<ProcessResult> run(QString program, QStringList arguments) = 0;

  // A program still running after this long is killed and counts as failed.
  static constexpr std::chrono::milliseconds kSystemTimeLimit{15000};

  // The runner over QProcess.
  static ProcessRunner& system();
  static std::unique_ptr<ProcessRunner> systemWithTimeLimit(std::chrono::milliseconds limit);
};

}  // namespace zelk
