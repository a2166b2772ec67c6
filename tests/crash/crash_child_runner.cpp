/*
 * Starts the crash child once with a pipe each way and sends it one line per operation; it answers
 * with two numbers, the ending signal and the exit code. What the operation printed and traced
 * comes back through two files in the scratch folder, which run() removes before the request and
 * reads after the answer. One request is under way at a time, and a broken exchange stops the
 * server, so that the next run() starts a new one.
 */
#include "crash_child_runner.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zelk::testing {

namespace {

QString readIfPresent(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

long ChildRun::changes() const {
  // The count is the child's only line on stdout; what the app reported to
  // diagnostics on the way may come before it.
  for (const QString& line : output.split(QLatin1Char('\n'))) {
    // The whole trimmed line has to be a number: "12" counts, "12 files" is passed over.
    bool ok = false;
    const long value = line.trimmed().toLong(&ok);
    if (ok) return value;
  }
  return -1;
}

QString ChildRun::outcome() const {
  for (const QString& line : trace) {
    if (line.startsWith(QStringLiteral("END "))) return line.mid(4);
  }
  return {};
}

CrashChildRunner::CrashChildRunner(QString watchedRoot, QString scratch)
    : m_watchedRoot(std::move(watchedRoot)), m_scratch(std::move(scratch)) {}

CrashChildRunner::~CrashChildRunner() { stopServer(); }

bool CrashChildRunner::startServer() {
  int requests[2];
  int answers[2];
  // Close-on-exec keeps the original pipe ends out of the server; the dup2 actions below give it
  // the two copies it needs. If it held a write end of its own request pipe, its input would never
  // end and stopServer() could wait forever.
  if (::pipe2(requests, O_CLOEXEC) != 0) return false;
  if (::pipe2(answers, O_CLOEXEC) != 0) {
    ::close(requests[0]);
    ::close(requests[1]);
    return false;
  }
  std::vector<QByteArray> texts{QByteArrayLiteral(ZELK_CRASH_CHILD), QByteArrayLiteral("--serve")};
  std::vector<char*> argv;
  for (QByteArray& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  // A killed child leaves nothing to check for leaks, and an uncut one ends
  // without exit handlers. Allocation stacks are not recorded: they cost a
  // third of a short run, and a memory error still shows where it happened.
  // Symbols are bound once in the server, not again in every forked process.
  std::vector<QByteArray> variables{
      "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:detect_stack_use_after_return=0:malloc_context_size=0"
      ":handle_sigill=1",
      "LD_BIND_NOW=1"};
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const QByteArray text(*variable);
    // A setting replaced above must not appear twice, and inherited ZELK_CRASH_ variables would
    // reach the operations forked from the server.
    if (!text.startsWith("ZELK_CRASH_") && !text.startsWith("ASAN_OPTIONS=") && !text.startsWith("LD_BIND_NOW=")) {
      variables.push_back(text);
    }
  }
  std::vector<char*> envp;
  for (QByteArray& text : variables) envp.push_back(text.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, requests[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, answers[1], STDOUT_FILENO);
  const QByteArray log = QFile::encodeName(m_scratch + QStringLiteral("/server.log"));
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int spawned = posix_spawn(&m_server, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(requests[0]);
  ::close(answers[1]);
  if (spawned != 0) {
    ::close(requests[1]);
    ::close(answers[0]);
    // A failed posix_spawn may leave any value here, and run() takes 0 to mean that no server is
    // there.
    m_server = 0;
    return false;
  }
  m_requests = ::fdopen(requests[1], "w");
  m_answers = ::fdopen(answers[0], "r");
  return true;
}

void CrashChildRunner::stopServer() {
  // Closing the request pipe ends the server's input; waiting for the server before that could
  // block both sides.
  if (m_requests != nullptr) std::fclose(m_requests);
  if (m_answers != nullptr) std::fclose(m_answers);
  m_requests = m_answers = nullptr;
  if (m_server > 0) {
    int status = 0;
    while (::waitpid(m_server, &status, 0) < 0 && errno == EINTR) {
    }
  }
  m_server = 0;
}

ChildRun CrashChildRunner::run(const QStringList& arguments, long killAt) {
  const QString traceFile = m_scratch + QStringLiteral("/trace.txt");
  const QString outputFile = m_scratch + QStringLiteral("/output.txt");
  QFile::remove(traceFile);
  QFile::remove(outputFile);

  ChildRun result;
  if (m_server == 0 && !startServer()) {
    result.output = QStringLiteral("cannot start the crash child");
    return result;
  }
  // Tabs part the fields and the newline ends the request, so no path or argument may hold either.
  const QStringList request = QStringList{QString::number(killAt), m_watchedRoot, traceFile, outputFile} + arguments;
  const QByteArray line = request.join(QLatin1Char('\t')).toUtf8() + '\n';
  int signal = -1;
  // Without the flush the line could stay in the stdio buffer while fscanf waits for its answer.
  if (std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), m_requests) !=
          static_cast<size_t>(line.size()) ||
      std::fflush(m_requests) != 0 || std::fscanf(m_answers, "%d %d", &signal, &result.exitCode) != 2) {
    result.output = QStringLiteral("the crash child server stopped: ") +
                    readIfPresent(m_scratch + QStringLiteral("/server.log")).right(2000);
    stopServer();
    return result;
  }
  // Death by another signal leaves `killed` false, so explore() reports it with the child's
  // output.
  result.killed = signal == SIGKILL;
  result.output = readIfPresent(outputFile);
  result.trace = readIfPresent(traceFile).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  return result;
}

}  // namespace zelk::testing
