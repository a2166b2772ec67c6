#include "core/platform/process_runner.h"

#include <QProcess>
#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorotimer.h>

#include <chrono>

namespace zelk {

namespace {

class QtProcessRunner final : public ProcessRunner {
 public:
  explicit QtProcessRunner(std::chrono::milliseconds limit) : m_limit(limit) {}

  QCoro::Task<ProcessResult> run(QString program, QStringList arguments) override {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // Waiting for the started signal would sit out the whole time limit for a
    // program that fails to start (only its state tells), so the state is
    // looked at until it settles.
    process.start();
    const auto startDeadline = std::chrono::steady_clock::now() + m_limit;
    while (process.state() == QProcess::Starting && std::chrono::steady_clock::now() < startDeadline) {
      co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    }
    if (process.state() == QProcess::Starting) {
      process.kill();
      co_return ProcessResult{};
    }
    if (process.error() == QProcess::FailedToStart) co_return ProcessResult{};
    if (process.state() != QProcess::NotRunning) co_await qCoro(process).waitForFinished(m_limit);
    if (process.state() != QProcess::NotRunning) {
      // A tool that hangs (a desktop helper waiting on a session bus that
      // never answers) must not hold up its caller, which may be start-up.
      process.kill();
      co_await qCoro(process).waitForFinished(m_limit);
      co_return ProcessResult{true, -1, {}};
    }
    const int exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    co_return ProcessResult{true, exitCode, process.readAllStandardOutput()};
  }

 private:
  std::chrono::milliseconds m_limit;
};

}  // namespace

ProcessRunner& ProcessRunner::system() {
  static QtProcessRunner runner(kSystemTimeLimit);
  return runner;
}

std::unique_ptr<ProcessRunner> ProcessRunner::systemWithTimeLimit(std::chrono::milliseconds limit) {
  return std::make_unique<QtProcessRunner>(limit);
}

}  // namespace zelk
