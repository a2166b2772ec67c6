#pragma once
// The byte-and-line layer under an MCP client: a server program started as a
// child process, spoken to one line per message over its standard input and
// output. It knows nothing of JSON.
#include "core/errors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zelk {

class TimerSource;

// The program could not be started (not found on PATH, not executable).
ZELK_DECLARE_EXCEPTION(ProcessStartException, ZelkException)

struct McpTransportListener {
  // One line of standard output, without its terminator: valid UTF-8 bytes,
  // handed on without a detour through UTF-16.
  std::function<void(QByteArray line)> onLine;
  // A line that is not valid UTF-8; the transport goes on.
  std::function<void(QString message)> onError;
  // Standard output ended, or the transport was closed; called once.
  std::function<void()> onEnd;
  // The transport gave up on the server (a line past the cap) and closed
  // it; onEnd follows.
  std::function<void(QString message)> onFailure;
};

class McpTransport {
 public:
  virtual ~McpTransport() = default;
  // One listener, set once, before anything is sent.
  virtual void listen(McpTransportListener listener) = 0;
  // Writes the line and a line feed; a server that has gone makes it fail
  // quietly (never a signal).
  virtual void send(const QString& line) = 0;
  // Stops delivering lines, closes standard input, waits for the exit at
  // most the exit wait, then kills the process.
  virtual QCoro::Task<void> close() = 0;
};

// Splits bytes into lines at LF, CR or CRLF in one pass over what arrives;
// each line is checked as strict UTF-8. A line longer than the cap is
// never buffered whole: the splitter reports it once through `onOverflow`
// and takes nothing more, so a server that writes without end cannot
// exhaust memory.
class McpLineSplitter {
 public:
  using LineSink = std::function<void(QByteArray line)>;
  using ErrorSink = std::function<void(QString message)>;
  // Room for large tool results (whole documents, images as Base64).
  static constexpr qsizetype kDefaultMaxLineBytes = qsizetype(64) << 20;

  McpLineSplitter(LineSink onLine, ErrorSink onError, ErrorSink onOverflow = {},
                  qsizetype maxLineBytes = kDefaultMaxLineBytes)
      : m_onLine(std::move(onLine)),
        m_onError(std::move(onError)),
        m_onOverflow(std::move(onOverflow)),
        m_maxLineBytes(maxLineBytes) {}

  void feed(const QByteArray& bytes);
  // Delivers a last line that has no terminator.
  void finish();

 private:
  void deliver(QByteArray line);
  // False (and the overflow reported) when `size` more bytes of the pending
  // line would pass the cap.
  bool fits(qsizetype size);
  // Keeps bytes of a line whose end has not come yet.
  void hold(const char* bytes, qsizetype size);
  // The pending line with its last `size` bytes, in one block of its size.
  QByteArray take(const char* bytes, qsizetype size);

  LineSink m_onLine;
  ErrorSink m_onError;
  ErrorSink m_onOverflow;
  qsizetype m_maxLineBytes;
  // A pending line is kept in blocks of a fixed size and joined once its
  // length is known: growing one block as it comes would copy it at every
  // step and leave it in a block up to several times its size, which past
  // the allocator's mapping threshold is fresh memory for every long line,
  // faulted in page by page and handed back when it is dropped.
  std::vector<QByteArray> m_blocks;
  qsizetype m_pendingBytes = 0;
  bool m_afterCarriageReturn = false;
  bool m_overflowed = false;
};

// Linux: a command holding "/" is used as given; a bare name is the first
// regular, executable file of that name in the ":"-separated PATH, never
// one in the working directory. None when nothing is found.
std::optional<QString> resolveExecutableOnPath(const QString& command, const QString& pathVariable);

// Windows: the PATHEXT lookup ("\" and ";"), for the Windows build; pure
// apart from `exists`.
QString resolveWindowsExecutable(const QString& command, const std::optional<QString>& pathVariable,
                                 const std::optional<QString>& pathExtVariable,
                                 const std::function<bool(const QString&)>& exists);

struct McpProcessLimits {
  // How long a server gets to exit after its input is closed.
  std::chrono::milliseconds exitWait{std::chrono::seconds(5)};
  // The longest line read from the server, which is also all that is ever
  // held of its output; past it the transport closes.
  qsizetype maxLineBytes = McpLineSplitter::kDefaultMaxLineBytes;
};

class ProcessMcpTransport final : public McpTransport {
 public:
  // Throws ProcessStartException when the program cannot be started. The
  // child gets a parent-death signal, so a crashed app leaves no server.
  static QCoro::Task<std::shared_ptr<ProcessMcpTransport>> start(QString command, QStringList arguments,
                                                                 TimerSource& timers, McpProcessLimits limits = {});
  ~ProcessMcpTransport() override;

  void listen(McpTransportListener listener) override;
  void send(const QString& line) override;
  QCoro::Task<void> close() override;

  // The server's process id, 0 once it has ended.
  qint64 processId() const;

 private:
  struct Impl;
  explicit ProcessMcpTransport(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace zelk
