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
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelk {

class TimerSource;

// The program could not be started (not found on PATH, not executable).
ZELK_DECLARE_EXCEPTION(ProcessStartException, ZelkException)

struct McpTransportListener {
  // One line of standard output, without its terminator: valid UTF-8 bytes,
  // handed on without a detour through UTF-16.
  std::function<void(QByteArray line)> onLine;
  // A line that is not valid UTF-8, as it came (whose reply it was may
  // still be told from it), and why it cannot be read; the transport goes
  // on. A long one holds its share as onLine's does.
  std::function<void(QByteArray line, QString message)> onError;
  // Standard output ended, or the transport was closed; called once.
  std::function<void()> onEnd;
  // The transport gave up on the server (a line past the cap) and closed
  // it; onEnd follows.
  std::function<void(QString message)> onFailure;
  // A line past 1 MiB that stopped growing for the stall wait, or came too
  // slowly (McpProcessLimits), was refused: its share went back, and the
  // rest of it is dropped as it comes; the transport goes on with the next
  // line.
  std::function<void(QString message)> onRefused;
};

class McpTransport {
 public:
  virtual ~McpTransport() = default;
  // One listener, set once, before anything is sent. Nothing is read from
  // the server before it is set (the server waits once the pipe is full),
  // and a new listener starts unpaused.
  virtual void listen(McpTransportListener listener) = 0;
  // For a listener that cannot take more yet: while paused, no line, end or
  // failure is delivered and nothing more is read from the server, which
  // waits once the pipe between them is full; unpaused, delivery goes on
  // from where it stopped, on a later turn of the event loop. Pausing
  // inside onLine takes effect before the next line.
  virtual void setPaused(bool paused) = 0;
  // Writes the UTF-8 line and a line feed after every line sent before it,
  // without holding the caller while the server reads; a server that has
  // gone makes it fail quietly (never a signal).
  virtual void send(QByteArray line) = 0;
  // As send, for a line the server asked for (an answer to its request):
  // dropped while such lines of more than kAnswerBacklogBytes wait to be
  // written, so that a server asking without reading cannot make the app
  // hold what it asks for.
  virtual void answer(QByteArray line) { send(std::move(line)); }
  static constexpr qsizetype kAnswerBacklogBytes = qsizetype(1) << 20;
  // Inside onLine or onError: the share of the long-line budget
  // (McpLongLineBudget) that the line holds. A listener that keeps the line
  // past the call keeps this with it; otherwise it is given back when the
  // call returns.
  virtual std::shared_ptr<void> takeLineShare() { return {}; }
  // For a listener that waits for no reply any more (its calls have timed
  // out): the line past 1 MiB being read, if there is one, gives its share
  // back and is dropped, up to its end, as it comes. No onRefused follows.
  virtual void refuseLongLine() {}
  // Stops delivering lines, closes standard input, waits for the exit at
  // most the exit wait, then kills the process.
  virtual QCoro::Task<void> close() = 0;
};

// Splits bytes into lines at LF, CR or CRLF in one pass over what arrives;
// each line is checked as strict UTF-8, a long one piece by piece as it
// arrives. A line longer than the cap is never buffered whole: the
// splitter reports it once through `onOverflow` and takes nothing more, so
// a server that writes without end cannot exhaust memory.
class McpLineSplitter {
 public:
  using LineSink = std::function<void(QByteArray line)>;
  using ErrorSink = std::function<void(QString message)>;
  using InvalidLineSink = std::function<void(QByteArray line, QString message)>;
  // Room for large tool results (whole documents, images as Base64).
  static constexpr qsizetype kDefaultMaxLineBytes = qsizetype(64) << 20;

  // Lines up to this are kept as they come; a longer one moves into a block
  // of the cap, and first asks `mayGrowLong`.
  static constexpr qsizetype kLineInPlaceBytes = qsizetype(1) << 20;

  McpLineSplitter(LineSink onLine, InvalidLineSink onError, ErrorSink onOverflow = {},
                  qsizetype maxLineBytes = kDefaultMaxLineBytes)
      : m_onLine(std::move(onLine)),
        m_onError(std::move(onError)),
        m_onOverflow(std::move(onOverflow)),
        m_maxLineBytes(maxLineBytes) {}

  // Asked once per line, before it passes kLineInPlaceBytes; while it says
  // no, feedUntil takes nothing more and the line stays in place.
  void setMayGrowLong(std::function<bool()> mayGrowLong) { m_mayGrowLong = std::move(mayGrowLong); }
  // The bytes of the line not yet ended.
  qsizetype pendingBytes() const { return m_pending.size(); }

  void feed(const QByteArray& bytes) { feedUntil(bytes.constData(), bytes.size(), {}); }
  // As feed, but stops after the first line whose delivery makes `stop`
  // true, or before a line that may not grow long; returns how many of the
  // bytes it took, and the caller feeds the rest later.
  qsizetype feedUntil(const char* bytes, qsizetype size, const std::function<bool()>& stop);
  // Delivers a last line that has no terminator.
  void finish();
  // Lets go of the pending line and takes nothing more.
  void discard();
  // Lets go of the pending line if it is long, and takes the rest of it up
  // to its end as it comes without keeping it; the lines after it are read
  // as ever.
  void dropLongLine();

 private:
  // Ends the pending line with `size` more bytes and delivers it.
  void endLine(const char* bytes, qsizetype size);
  // False (and the overflow reported) when `size` more bytes of the pending
  // line would pass the cap.
  bool fits(qsizetype size);
  // False when `size` more bytes would make the pending line long and it
  // may not be.
  bool mayGrow(qsizetype size);
  // Keeps bytes of a line whose end has not come yet.
  void hold(const char* bytes, qsizetype size);
  // Checks the held bytes up to the last whole character.
  void checkHeld();

  LineSink m_onLine;
  InvalidLineSink m_onError;
  ErrorSink m_onOverflow;
  std::function<bool()> m_mayGrowLong;
  qsizetype m_maxLineBytes;
  // A pending line past a megabyte moves once into a block of the cap and
  // grows in place, so it is handed on as it is: joining it at its end
  // would copy it into fresh memory (on a virtual machine faulting in 63
  // MiB takes some 170 ms) on the thread that reads the server. Only the
  // pages written are memory.
  QByteArray m_pending;
  // How much of the pending line is checked as UTF-8, and whether that
  // failed.
  qsizetype m_checkedBytes = 0;
  bool m_invalid = false;
  bool m_afterCarriageReturn = false;
  bool m_overflowed = false;
  bool m_long = false;
  bool m_dropping = false;
};

// What the long lines of all MCP servers together may hold, whatever their
// number: a line past 1 MiB takes a share of its transport's cap (of this
// budget at most) before it grows, and holds it while the transport reads
// it and then while its listener keeps it; a transport that finds no share
// left reads no further (its server waits) until one is handed to it.
// Shares go to waiting transports in the order they asked, before anyone
// who asks later, the one that has just given one back included. With the
// default cap that is two long lines at a time; a line that stops growing
// for the stall wait, or falls behind the pace (McpProcessLimits), or whose
// listener waits for it no more, gives its share back and is refused.
struct McpLongLineBudget {
  static constexpr qsizetype kBytes = 2 * McpLineSplitter::kDefaultMaxLineBytes;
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
  // The longest line read from the server; past it the transport closes.
  // The transport holds of the server's output at most the line being
  // read (up to this, past 1 MiB only with a share of McpLongLineBudget)
  // and the rest of one read of 64 KiB; what it has handed on is the
  // listener's, which pauses it to bound that in turn. What waits to be
  // written to the server never stops the reading: a server that answers
  // before it reads on would wait for the app, and the app for it.
  qsizetype maxLineBytes = McpLineSplitter::kDefaultMaxLineBytes;
  // How long a line past 1 MiB may stop growing while the transport reads
  // it; then its share of McpLongLineBudget goes back and the line is
  // refused, so that a server paused in the middle of one (suspended, or
  // waiting on a slow download it streams) holds no other server up.
  std::chrono::milliseconds longLineStall{std::chrono::seconds(10)};
  // The pace a line past 1 MiB keeps while the transport reads it: it
  // must end within the stall wait and the time what it has grown since it
  // took its share takes at this rate, so that a server trickling a byte
  // now and then holds no share for long. 4 MiB/s lets a line at the cap
  // take 26 s, inside the 30 s its call waits for it; a slower one would
  // answer no one.
  qint64 longLineBytesPerSecond = qint64(4) << 20;
  // While another line waits for a share, a line holding one keeps it as
  // long as it grows at a steady pace: each byte it grows earns it the
  // time the byte takes at longLineSteadyBytesPerSecond, never more than
  // longLineSteadyCredit ahead, and once that time has run out (and the
  // grace since the waiting began) it is refused. So a reply written
  // steadily at a quarter of the full pace or more, in pieces however far
  // apart within the credit, keeps its share to its end, and the line
  // waiting gets it within the time the pace above allows the holder (26
  // s at the cap); one that pauses or trickles gives its share back within
  // the credit, within the grace when it had stopped before, and a server
  // writing its reply at once is not held up behind it for long. The
  // memory held stays the budget's.
  qint64 longLineSteadyBytesPerSecond = qint64(1) << 20;
  std::chrono::milliseconds longLineSteadyCredit{std::chrono::seconds(2)};
  std::chrono::milliseconds longLineContendedGrace{250};
};

class ProcessMcpTransport final : public McpTransport {
 public:
  // Throws ProcessStartException when the program cannot be started. The
  // child gets a parent-death signal, so a crashed app leaves no server.
  static QCoro::Task<std::shared_ptr<ProcessMcpTransport>> start(QString command, QStringList arguments,
                                                                 TimerSource& timers, McpProcessLimits limits = {});
  ~ProcessMcpTransport() override;

  void listen(McpTransportListener listener) override;
  void setPaused(bool paused) override;
  void send(QByteArray line) override;
  void answer(QByteArray line) override;
  std::shared_ptr<void> takeLineShare() override;
  void refuseLongLine() override;
  QCoro::Task<void> close() override;

  // The server's process id, 0 once it has ended.
  qint64 processId() const;

 private:
  struct Impl;
  explicit ProcessMcpTransport(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace zelk
