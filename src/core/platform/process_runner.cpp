#include "core/platform/process_runner.h"

#include <QFile>
#include <QProcess>
#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorotimer.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

extern char** environ;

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

  QCoro::Task<bool> launchDetached(QString program, QStringList arguments) override {
    std::vector<QByteArray> texts{QFile::encodeName(program)};
    for (const QString& argument : arguments) texts.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    // Not a QProcess: that one kills its program when it goes away. The
    // program gets a session of its own, so a signal meant for the app's
    // terminal does not reach the browser.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    for (const int fd : {0, 1, 2}) {
      posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, argv[0], &files, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) co_return false;

    const auto deadline = std::chrono::steady_clock::now() + kLaunchGrace;
    for (;;) {
      int status = 0;
      const pid_t ended = ::waitpid(pid, &status, WNOHANG);
      if (ended == pid) co_return WIFEXITED(status) && WEXITSTATUS(status) == 0;
      if (ended < 0 && errno != EINTR) co_return false;
      if (std::chrono::steady_clock::now() >= deadline) break;
      co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    // Still running, which is how an opener that waits for the browser
    // looks. It may run for hours; a thread of its own collects its end so
    // it leaves no zombie behind.
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    co_return true;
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
