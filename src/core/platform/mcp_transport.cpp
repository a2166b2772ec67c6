#include "core/platform/mcp_transport.h"

#include "core/async/completer.h"
#include "core/platform/timer_source.h"

#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/mman.h>
#include <sys/prctl.h>
#endif

namespace zelk {

namespace {

// Lines up to this are kept as they come; a longer one moves into a block
// of the cap.
constexpr qsizetype kLineInPlaceBytes = qsizetype(1) << 20;

// A block of the cap is mapped afresh for each long line; written in pages
// of 4 KiB it faults some 16,000 times for 63 MiB (dear on a virtual
// machine), in large pages a few dozen. Where the system gives large pages
// only when asked, it is asked; only the pages written are memory.
void inLargePages(char* data, qsizetype size) {
#ifdef Q_OS_LINUX
  constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
  const auto start = (reinterpret_cast<std::uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + static_cast<std::uintptr_t>(size)) & ~(kLargePage - 1);
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
  Q_UNUSED(data);
  Q_UNUSED(size);
#endif
}

}  // namespace

qsizetype McpLineSplitter::feedUntil(const char* bytes, qsizetype size, const std::function<bool()>& stop) {
  if (m_overflowed) return size;
  const char* start = bytes;
  const char* end = start + size;
  if (m_afterCarriageReturn && start < end) {
    m_afterCarriageReturn = false;
    if (*start == '\n') ++start;
  }
  // The next LF and the next CR are each searched once and kept until the
  // cursor passes them, so lines ended by one kind never make the search
  // for the other rescan the rest of the bytes.
  const auto next = [end](const char* from, char terminator) {
    const void* found = std::memchr(from, terminator, static_cast<size_t>(end - from));
    return found != nullptr ? static_cast<const char*>(found) : end;
  };
  const char* lineFeed = next(start, '\n');
  const char* carriageReturn = next(start, '\r');
  for (;;) {
    const char* lineEnd = std::min(lineFeed, carriageReturn);
    if (lineEnd == end) break;
    if (!fits(lineEnd - start)) return size;
    endLine(start, lineEnd - start);
    start = lineEnd + 1;
    if (*lineEnd == '\r') {
      if (start < end) {
        if (*start == '\n') ++start;
      } else {
        m_afterCarriageReturn = true;
      }
    }
    if (stop && stop()) return start - bytes;
    if (lineFeed < start) lineFeed = next(start, '\n');
    if (carriageReturn < start) carriageReturn = next(start, '\r');
  }
  if (fits(end - start)) hold(start, end - start);
  return size;
}

bool McpLineSplitter::fits(qsizetype size) {
  if (m_pending.size() + size <= m_maxLineBytes) return true;
  m_overflowed = true;
  m_pending = QByteArray();
  if (m_onOverflow) {
    m_onOverflow(QStringLiteral("The server wrote a line longer than %1 bytes; its connection was closed.")
                     .arg(m_maxLineBytes));
  }
  return false;
}

void McpLineSplitter::hold(const char* bytes, qsizetype size) {
  if (size == 0) return;
  if (m_pending.size() + size > kLineInPlaceBytes && m_pending.capacity() < m_maxLineBytes) {
    QByteArray block;
    block.reserve(m_maxLineBytes);
    inLargePages(block.data(), block.capacity());
    block.append(m_pending);
    m_pending = std::move(block);
  }
  m_pending.append(bytes, size);
  checkHeld();
}

void McpLineSplitter::checkHeld() {
  if (m_invalid) return;
  const auto* data = reinterpret_cast<const unsigned char*>(m_pending.constData());
  qsizetype checkable = m_pending.size();
  // A character cut by the read's end is checked once its rest has come.
  for (qsizetype back = 1; back <= 3 && back <= checkable - m_checkedBytes; ++back) {
    const unsigned char byte = data[checkable - back];
    if ((byte & 0xC0) == 0x80) continue;
    const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    if (length > back) checkable -= back;
    break;
  }
  if (!QByteArrayView(m_pending).sliced(m_checkedBytes, checkable - m_checkedBytes).isValidUtf8()) m_invalid = true;
  m_checkedBytes = checkable;
}

void McpLineSplitter::endLine(const char* bytes, qsizetype size) {
  QByteArray line;
  bool valid = false;
  if (m_pending.isEmpty()) {
    line = QByteArray(bytes, size);
    valid = line.isValidUtf8();
  } else {
    m_pending.append(bytes, size);
    line = std::exchange(m_pending, QByteArray());
    valid = !m_invalid && QByteArrayView(line).sliced(m_checkedBytes).isValidUtf8();
  }
  m_checkedBytes = 0;
  m_invalid = false;
  if (!valid) {
    m_onError(QStringLiteral("The server wrote a line that is not valid UTF-8."));
    return;
  }
  m_onLine(std::move(line));
}

void McpLineSplitter::finish() {
  if (!m_overflowed && !m_pending.isEmpty()) endLine(nullptr, 0);
}

std::optional<QString> resolveExecutableOnPath(const QString& command, const QString& pathVariable) {
  const QString trimmed = command.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  if (trimmed.contains(QLatin1Char('/'))) return trimmed;
  for (const QString& directory : pathVariable.split(QLatin1Char(':'))) {
    // An empty piece would mean the working directory: never searched.
    if (directory.isEmpty()) continue;
    const QFileInfo candidate(directory + QLatin1Char('/') + trimmed);
    if (candidate.isFile() && candidate.isExecutable()) return candidate.filePath();
  }
  return std::nullopt;
}

QString resolveWindowsExecutable(const QString& command, const std::optional<QString>& pathVariable,
                                 const std::optional<QString>& pathExtVariable,
                                 const std::function<bool(const QString&)>& exists) {
  const QString trimmed = command.trimmed();
  if (trimmed.isEmpty()) return command;
  if (trimmed.contains(QLatin1Char('/')) || trimmed.contains(QLatin1Char('\\'))) return trimmed;
  if (exists(trimmed)) return trimmed;
  QStringList extensions;
  for (const QString& piece : pathExtVariable.value_or(QStringLiteral(".COM;.EXE;.BAT;.CMD")).split(QLatin1Char(';'))) {
    const QString extension = piece.trimmed().toLower();
    if (!extension.isEmpty()) extensions << extension;
  }
  const QString lower = trimmed.toLower();
  const bool hasExtension =
      std::any_of(extensions.begin(), extensions.end(), [&lower](const QString& e) { return lower.endsWith(e); });
  QStringList suffixes = extensions;
  if (hasExtension) {
    suffixes.prepend(QString());
  } else {
    suffixes.append(QString());
  }
  for (const QString& piece : pathVariable.value_or(QString()).split(QLatin1Char(';'))) {
    const QString directory = piece.trimmed();
    if (directory.isEmpty()) continue;
    for (const QString& suffix : suffixes) {
      const QString candidate = directory + QLatin1Char('\\') + trimmed + suffix;
      if (exists(candidate)) return candidate;
    }
  }
  return trimmed;
}

struct ProcessMcpTransport::Impl {
  // One read from the server's pipe: a pipe holds 64 KiB unless its writer
  // enlarges it.
  static constexpr qsizetype kReadBytes = qsizetype(64) << 10;
  // Reads per turn of the event loop, so that a server writing without
  // pause never keeps the loop from turning.
  static constexpr int kReadsPerTurn = 16;
  // What may wait to be written to a server before its output is read no
  // further: a server's requests are answered, and one that does not read
  // its input would otherwise have its answers pile up here.
  static constexpr qint64 kWriteBacklogBytes = qint64(1) << 20;

  Impl(TimerSource& timerSource, McpProcessLimits processLimits)
      : timers(&timerSource),
        limits(processLimits),
        splitter([this](QByteArray line) { deliverLine(std::move(line)); },
                 [this](QString message) { deliverError(std::move(message)); },
                 [this](QString message) { giveUp(std::move(message)); }, processLimits.maxLineBytes) {}

  ~Impl() {
    outputReady.reset();
    if (output >= 0) ::close(output);
  }

  void deliverLine(QByteArray line) {
    if (!closed && listener.onLine) listener.onLine(std::move(line));
  }

  void deliverError(QString message) {
    if (!closed && listener.onError) listener.onError(std::move(message));
  }

  // A server past the line cap gets no grace: it is killed, and whoever
  // waits on it hears why before the end.
  void giveUp(QString message) {
    if (closed) return;
    closed = true;
    ended = true;
    process.closeWriteChannel();
    process.kill();
    const McpTransportListener gone = std::exchange(listener, {});
    if (gone.onFailure) gone.onFailure(std::move(message));
    if (gone.onEnd) gone.onEnd();
  }

  void setPaused(bool pause) {
    paused = pause;
    if (pause) return;
    QMetaObject::invokeMethod(&process, [this] { pump(); }, Qt::QueuedConnection);
  }

  bool holdsOutput() const {
    return !closed && (paused || (!exited && process.bytesToWrite() > kWriteBacklogBytes));
  }

  // Splits what was read and reads more, while the listener takes it; a
  // closed transport goes on reading only to let its server write and end.
  void pump() {
    if (pumping) return;
    pumping = true;
    int reads = 0;
    bool waitForOutput = false;
    while (!holdsOutput()) {
      if (unreadAt < unread.size()) {
        const qsizetype rest = unread.size() - unreadAt;
        unreadAt += closed ? rest : splitter.feedUntil(unread.constData() + unreadAt, rest, [this] { return holdsOutput(); });
        continue;
      }
      if (output < 0) {
        if (closed || ended) break;
        if (!finished) {
          finished = true;
          splitter.finish();
          continue;
        }
        ended = true;
        const std::function<void()> onEnd = std::exchange(listener.onEnd, {});
        listener = {};
        if (onEnd) onEnd();
        break;
      }
      if (reads++ == kReadsPerTurn) {
        waitForOutput = true;
        break;
      }
      unread.resize(kReadBytes);
      unreadAt = 0;
      const ssize_t got = ::read(output, unread.data(), static_cast<size_t>(kReadBytes));
      unread.resize(std::max<ssize_t>(got, 0));
      if (got > 0) continue;
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !exited) {
        waitForOutput = true;
        break;
      }
      // The end of the pipe, or a server gone with nothing left in it (a
      // process it started may still hold the pipe open).
      outputReady.reset();
      ::close(output);
      output = -1;
    }
    if (outputReady) outputReady->setEnabled(waitForOutput);
    pumping = false;
  }

  QProcess process;
  TimerSource* timers;
  McpProcessLimits limits;
  McpLineSplitter splitter;
  McpTransportListener listener;
  // The read end of the server's standard output: a pipe of the
  // transport's own, since QProcess reads all a child writes into memory
  // with no way to stop.
  int output = -1;
  std::unique_ptr<QSocketNotifier> outputReady;
  // The last read, split up to `unreadAt`.
  QByteArray unread;
  qsizetype unreadAt = 0;
  // Nothing is read before a listener is set.
  bool paused = true;
  bool pumping = false;
  bool exited = false;
  bool finished = false;
  bool ended = false;
  bool closed = false;
  std::optional<Completer<void>> exitedWait;
};

ProcessMcpTransport::ProcessMcpTransport(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

ProcessMcpTransport::~ProcessMcpTransport() {
  if (m_impl->process.state() != QProcess::NotRunning) {
    m_impl->process.kill();
    m_impl->process.waitForFinished(1000);
  }
}

namespace {

// What a server's process inherits: where programs and the user's files
// are, and the user's language.
QProcessEnvironment mcpServerEnvironment(const QProcessEnvironment& app) {
  QProcessEnvironment server;
  for (const QString& name : app.keys()) {
    if (name == QLatin1String("PATH") || name == QLatin1String("HOME") || name == QLatin1String("LANG") ||
        name == QLatin1String("LANGUAGE") || name.startsWith(QLatin1String("LC_"))) {
      server.insert(name, app.value(name));
    }
  }
  return server;
}

}  // namespace

QCoro::Task<std::shared_ptr<ProcessMcpTransport>> ProcessMcpTransport::start(QString command, QStringList arguments,
                                                                             TimerSource& timers,
                                                                             McpProcessLimits limits) {
  const std::optional<QString> program = resolveExecutableOnPath(command, qEnvironmentVariable("PATH"));
  if (!program) throw ProcessStartException(QStringLiteral("The program \"%1\" was not found on PATH.").arg(command.trimmed()));

  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) {
    throw ProcessStartException(QStringLiteral("The program \"%1\" could not be started: %2")
                                    .arg(*program, QString::fromLocal8Bit(std::strerror(errno))));
  }
  auto impl = std::make_unique<Impl>(timers, limits);
  Impl* state = impl.get();
  state->output = pipe[0];
  ::fcntl(state->output, F_SETFL, ::fcntl(state->output, F_GETFL) | O_NONBLOCK);
  state->outputReady = std::make_unique<QSocketNotifier>(state->output, QSocketNotifier::Read);
  state->outputReady->setEnabled(false);
  QObject::connect(state->outputReady.get(), &QSocketNotifier::activated, &state->process, [state] { state->pump(); });
  const int outputWriteEnd = pipe[1];
  QProcess& process = state->process;
  process.setProgram(*program);
  process.setArguments(arguments);
  // A server is someone else's program: it gets none of the app's keys and
  // tokens, and the user's home rather than wherever the app was started.
  const QProcessEnvironment environment = mcpServerEnvironment(QProcessEnvironment::systemEnvironment());
  process.setProcessEnvironment(environment);
  if (const QString home = environment.value(QStringLiteral("HOME")); !home.isEmpty()) {
    process.setWorkingDirectory(home);
  }
  // Never read: a server that writes much there must not block on it.
  process.setStandardErrorFile(QProcess::nullDevice());
  // Replaced by the transport's pipe in the child, after QProcess has set
  // up its channels.
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setChildProcessModifier([outputWriteEnd] {
#ifdef Q_OS_LINUX
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    ::dup2(outputWriteEnd, STDOUT_FILENO);
  });
  QObject::connect(&process, &QProcess::bytesWritten, &process, [state] {
    if (state->process.bytesToWrite() <= Impl::kWriteBacklogBytes) state->pump();
  });
  QObject::connect(&process, &QProcess::finished, &process, [state] {
    state->exited = true;
    state->pump();
    if (state->exitedWait && !state->exitedWait->isCompleted()) state->exitedWait->complete();
  });

  Completer<bool> started;
  QObject watch;
  QObject::connect(&process, &QProcess::started, &watch, [started] {
    if (!started.isCompleted()) started.complete(true);
  });
  QObject::connect(&process, &QProcess::errorOccurred, &watch, [started](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart && !started.isCompleted()) started.complete(false);
  });
  process.start(QIODevice::ReadWrite);
  // The child has its copy; only the server may hold the pipe open.
  ::close(outputWriteEnd);
  if (!co_await started.future()) {
    throw ProcessStartException(QStringLiteral("The program \"%1\" could not be started: %2")
                                    .arg(*program, process.errorString()));
  }
  co_return std::shared_ptr<ProcessMcpTransport>(new ProcessMcpTransport(std::move(impl)));
}

void ProcessMcpTransport::listen(McpTransportListener listener) {
  Impl* state = m_impl.get();
  state->listener = std::move(listener);
  state->paused = false;
  // What the server wrote meanwhile is delivered at once, as it would have
  // been had the listener been there.
  state->pump();
}

void ProcessMcpTransport::setPaused(bool paused) { m_impl->setPaused(paused); }

void ProcessMcpTransport::send(const QString& line) {
  if (m_impl->closed || m_impl->process.state() != QProcess::Running) return;
  // Qt writes to the pipe with SIGPIPE ignored: a gone server fails quietly.
  m_impl->process.write(line.toUtf8() + '\n');
}

QCoro::Task<void> ProcessMcpTransport::close() {
  Impl* state = m_impl.get();
  if (state->closed) co_return;
  state->closed = true;
  const std::function<void()> onEnd = std::move(state->listener.onEnd);
  state->listener = {};
  state->process.closeWriteChannel();
  // What the server still writes is read and dropped, so that one waiting
  // on a full pipe gets to its end.
  state->setPaused(false);
  // Waits for the exit, then kills; a killed process cannot refuse, so the
  // second wait only lets its end be noticed.
  for (const std::chrono::milliseconds wait : {state->limits.exitWait, std::chrono::milliseconds(1000)}) {
    if (state->process.state() == QProcess::NotRunning) break;
    state->exitedWait.emplace();
    const Completer<void> exited = *state->exitedWait;
    const auto giveUp = [exited] {
      if (!exited.isCompleted()) exited.complete();
    };
    const TimerSource::TimerId timer = state->timers->startSingleShot(wait, giveUp);
    co_await exited.future();
    state->timers->cancel(timer);
    if (state->process.state() != QProcess::NotRunning) state->process.kill();
  }
  if (onEnd && !state->ended) onEnd();
  state->ended = true;
}

qint64 ProcessMcpTransport::processId() const { return m_impl->process.processId(); }

}  // namespace zelk
