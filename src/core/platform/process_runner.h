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
  // Starts a program that may go on running long after its caller is done
  // with it (an opener that waits for the browser it started) and never
  // kills it. False when it could not be started or ended within
  // kLaunchGrace with a failure status; true when it ended well or still runs.
  virtual QCoro::Task<bool> launchDetached(QString program, QStringList arguments) = 0;

  // A program still running after this long is killed and counts as failed.
  static constexpr std::chrono::milliseconds kSystemTimeLimit{15000};
  // How long a detached launch is watched for an early failure.
  static constexpr std::chrono::milliseconds kLaunchGrace{2000};

  // The runner over QProcess.
  static ProcessRunner& system();
  static std::unique_ptr<ProcessRunner> systemWithTimeLimit(std::chrono::milliseconds limit);
};

}  // namespace zelk
