#include "core/platform/mcp_transport.h"

#include "core/async/completer.h"
#include "core/platform/timer_source.h"

#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace zelk {

namespace {

// Small enough to come from the heap's reused memory, large enough that a
// line at the cap is a few dozen blocks.
constexpr qsizetype kLineBlockBytes = qsizetype(1) << 20;

}  // namespace

void McpLineSplitter::feed(const QByteArray& bytes) {
  if (m_overflowed) return;
  const char* start = bytes.constData();
  const char* end = start + bytes.size();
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
    const char* stop = std::min(lineFeed, carriageReturn);
    if (stop == end) break;
    if (!fits(stop - start)) return;
    deliver(take(start, stop - start));
    start = stop + 1;
    if (*stop == '\r') {
      if (start < end) {
        if (*start == '\n') ++start;
      } else {
        m_afterCarriageReturn = true;
      }
    }
    if (lineFeed < start) lineFeed = next(start, '\n');
    if (carriageReturn < start) carriageReturn = next(start, '\r');
  }
  if (fits(end - start)) hold(start, end - start);
}

bool McpLineSplitter::fits(qsizetype size) {
  if (m_pendingBytes + size <= m_maxLineBytes) return true;
  m_overflowed = true;
  m_blocks.clear();
  m_pendingBytes = 0;
  if (m_onOverflow) {
    m_onOverflow(QStringLiteral("The server wrote a line longer than %1 bytes; its connection was closed.")
                     .arg(m_maxLineBytes));
  }
  return false;
}

void McpLineSplitter::hold(const char* bytes, qsizetype size) {
  m_pendingBytes += size;
  while (size > 0) {
    if (m_blocks.empty() || m_blocks.back().size() == kLineBlockBytes) {
      m_blocks.emplace_back();
      m_blocks.back().reserve(kLineBlockBytes);
    }
    QByteArray& block = m_blocks.back();
    const qsizetype piece = std::min(size, kLineBlockBytes - block.size());
    block.append(bytes, piece);
    bytes += piece;
    size -= piece;
  }
}

QByteArray McpLineSplitter::take(const char* bytes, qsizetype size) {
  if (m_blocks.empty()) return QByteArray(bytes, size);
  QByteArray line;
  line.reserve(m_pendingBytes + size);
  // Each block goes as soon as it is copied, so the line is held about once.
  for (QByteArray& block : m_blocks) {
    line.append(block.constData(), block.size());
    block = QByteArray();
  }
  line.append(bytes, size);
  m_blocks.clear();
  m_pendingBytes = 0;
  return line;
}

void McpLineSplitter::finish() {
  if (!m_overflowed && m_pendingBytes > 0) deliver(take(nullptr, 0));
}

void McpLineSplitter::deliver(QByteArray line) {
  if (!line.isValidUtf8()) {
    m_onError(QStringLiteral("The server wrote a line that is not valid UTF-8."));
    return;
  }
  m_onLine(std::move(line));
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
  Impl(TimerSource& timerSource, McpProcessLimits processLimits)
      : timers(&timerSource),
        limits(processLimits),
        splitter([this](QByteArray line) { deliverLine(std::move(line)); },
                 [this](QString message) { deliverError(std::move(message)); },
                 [this](QString message) { giveUp(std::move(message)); }, processLimits.maxLineBytes) {}

  void readOutput() { splitter.feed(process.readAllStandardOutput()); }

  // What arrives before anyone listens is kept for the listener, in order:
  // a server may answer, or even end, while the app still awaits something
  // else between the start and listen().
  void deliverLine(QByteArray line) {
    if (closed) return;
    if (!listening) {
      waiting.push_back({std::move(line), std::nullopt});
    } else if (listener.onLine) {
      listener.onLine(std::move(line));
    }
  }

  void deliverError(QString message) {
    if (closed) return;
    if (!listening) {
      waiting.push_back({QByteArray(), std::move(message)});
    } else if (listener.onError) {
      listener.onError(std::move(message));
    }
  }

  struct Waiting {
    QByteArray line;
    std::optional<QString> error;
  };

  // A server past the line cap gets no grace: it is killed, and whoever
  // waits on it hears why before the end.
  void giveUp(QString message) {
    if (closed) return;
    closed = true;
    ended = true;
    process.closeWriteChannel();
    process.kill();
    if (!listening) {
      failure = std::move(message);
      return;
    }
    const McpTransportListener gone = std::exchange(listener, {});
    if (gone.onFailure) gone.onFailure(std::move(message));
    if (gone.onEnd) gone.onEnd();
  }

  void endOutput() {
    if (ended) return;
    readOutput();
    splitter.finish();
    ended = true;
    if (listener.onEnd) {
      const std::function<void()> onEnd = std::move(listener.onEnd);
      listener = {};
      onEnd();
    }
  }

  QProcess process;
  TimerSource* timers;
  McpProcessLimits limits;
  McpLineSplitter splitter;
  McpTransportListener listener;
  bool listening = false;
  std::vector<Waiting> waiting;
  std::optional<QString> failure;
  bool ended = false;
  bool closed = false;
  std::optional<Completer<void>> exited;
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

  auto impl = std::make_unique<Impl>(timers, limits);
  Impl* state = impl.get();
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
#ifdef Q_OS_LINUX
  process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
  QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [state] { state->readOutput(); });
  QObject::connect(&process, &QProcess::finished, &process, [state] {
    state->endOutput();
    if (state->exited && !state->exited->isCompleted()) state->exited->complete();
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
  if (!co_await started.future()) {
    throw ProcessStartException(QStringLiteral("The program \"%1\" could not be started: %2")
                                    .arg(*program, process.errorString()));
  }
  co_return std::shared_ptr<ProcessMcpTransport>(new ProcessMcpTransport(std::move(impl)));
}

void ProcessMcpTransport::listen(McpTransportListener listener) {
  Impl* state = m_impl.get();
  state->listener = std::move(listener);
  state->listening = true;
  // A listener may close the transport from inside a line.
  for (Impl::Waiting& item : std::exchange(state->waiting, {})) {
    if (state->closed && !state->failure) return;
    if (item.error) {
      if (state->listener.onError) state->listener.onError(std::move(*item.error));
    } else if (state->listener.onLine) {
      state->listener.onLine(std::move(item.line));
    }
  }
  if (state->failure) {
    const McpTransportListener gone = std::exchange(state->listener, {});
    if (gone.onFailure) gone.onFailure(*std::exchange(state->failure, std::nullopt));
    if (gone.onEnd) gone.onEnd();
    return;
  }
  if (state->ended && state->listener.onEnd) {
    const std::function<void()> onEnd = std::move(state->listener.onEnd);
    state->listener = {};
    onEnd();
  }
}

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
  // Waits for the exit, then kills; a killed process cannot refuse, so the
  // second wait only lets its end be noticed.
  for (const std::chrono::milliseconds wait : {state->limits.exitWait, std::chrono::milliseconds(1000)}) {
    if (state->process.state() == QProcess::NotRunning) break;
    state->exited.emplace();
    const Completer<void> exited = *state->exited;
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
