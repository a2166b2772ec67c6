#include "core/platform/process_runner.h"

#include <QProcess>
#include <qcoro/qcoroprocess.h>

namespace zelk {

namespace {

class QtProcessRunner final : public ProcessRunner {
 public:
  QCoro::Task<ProcessResult> run(QString program, QStringList arguments) override {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    if (!co_await qCoro(process).start()) co_return ProcessResult{};
    co_await qCoro(process).waitForFinished(-1);
    const int exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    co_return ProcessResult{true, exitCode, process.readAllStandardOutput()};
  }
};

}  // namespace

ProcessRunner& ProcessRunner::system() {
  static QtProcessRunner runner;
  return runner;
}

}  // namespace zelk
