#include "core/platform/mcp_transport.h"

#include "core/async/completer.h"
#include "core/platform/timer_source.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/mman.h>
#include <sys/prctl.h>
#endif

namespace zelk {

namespace {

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
  if (m_dropping) {
    const char* lineEnd = start;
    while (lineEnd < end && *lineEnd != '\n' && *lineEnd != '\r') ++lineEnd;
    if (lineEnd == end) return size;
    m_dropping = false;
    start = lineEnd + 1;
    if (*lineEnd == '\r') {
      if (start == end) {
        m_afterCarriageReturn = true;
        return size;
      }
      if (*start == '\n') ++start;
    }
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
    if (!mayGrow(lineEnd - start)) return start - bytes;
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
  if (!fits(end - start)) return size;
  if (!mayGrow(end - start)) return start - bytes;
  hold(start, end - start);
  return size;
}

bool McpLineSplitter::mayGrow(qsizetype size) {
  if (m_long || m_pending.size() + size <= kLineInPlaceBytes) return true;
  if (m_mayGrowLong && !m_mayGrowLong()) return false;
  m_long = true;
  return true;
}

void McpLineSplitter::dropLongLine() {
  if (!m_long) return;
  m_pending = QByteArray();
  m_checkedBytes = 0;
  m_invalid = false;
  m_long = false;
  m_dropping = true;
}

void McpLineSplitter::discard() {
  m_overflowed = true;
  m_long = false;
  m_pending = QByteArray();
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
  m_long = false;
  if (!valid) {
    m_onError(std::move(line), QStringLiteral("The server wrote a line that is not valid UTF-8."));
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

namespace {

// The one budget of McpLongLineBudget. Shares are given back from any
// thread; what is given back goes at once to those waiting, first come
// first served, and each is handed its share on the UI thread.
class LongLineBudget {
 public:
  using Waiter = const void*;
  using Wake = std::function<void(std::shared_ptr<void> share)>;

  // A share of `bytes` when that much is free and nobody waits; otherwise
  // none, and the waiter keeps (or takes) its place in the queue: `wake`
  // hands it its share on a later turn, unless `forget` came first.
  std::shared_ptr<void> take(qsizetype bytes, Waiter waiter, Wake wake) {
    std::lock_guard lock(m_mutex);
    const auto handed = std::find_if(m_handed.begin(), m_handed.end(),
                                     [waiter](const Handed& entry) { return entry.waiter == waiter; });
    if (handed != m_handed.end()) {
      std::shared_ptr<void> share = std::move(handed->share);
      m_handed.erase(handed);
      return share;
    }
    const auto queued = std::find_if(m_queue.begin(), m_queue.end(),
                                     [waiter](const Queued& entry) { return entry.waiter == waiter; });
    if (queued != m_queue.end()) return {};
    if (m_queue.empty() && bytes <= m_free) {
      m_free -= bytes;
      return std::make_shared<Share>(this, bytes);
    }
    m_queue.push_back({waiter, bytes, std::move(wake)});
    if (m_queue.size() == 1 && !m_noticePosted) {
      m_noticePosted = true;
      QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { noticeContention(); }, Qt::QueuedConnection);
    }
    return {};
  }

  // Whether a line waits for a share.
  bool contended() {
    std::lock_guard lock(m_mutex);
    return !m_queue.empty();
  }

  // `onContended` is called on the UI thread whenever lines begin to wait
  // for a share, until `unwatch`.
  void watch(Waiter watcher, std::function<void()> onContended) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_watchers, [watcher](const auto& entry) { return entry.first == watcher; });
    m_watchers.emplace_back(watcher, std::move(onContended));
  }

  void unwatch(Waiter watcher) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_watchers, [watcher](const auto& entry) { return entry.first == watcher; });
  }

  void forget(Waiter waiter) {
    std::shared_ptr<void> unclaimed;
    {
      std::lock_guard lock(m_mutex);
      std::erase_if(m_queue, [waiter](const Queued& entry) { return entry.waiter == waiter; });
      const auto handed = std::find_if(m_handed.begin(), m_handed.end(),
                                       [waiter](const Handed& entry) { return entry.waiter == waiter; });
      if (handed != m_handed.end()) {
        unclaimed = std::move(handed->share);
        m_handed.erase(handed);
      }
    }
    // Given back, to the next in the queue, once the lock is let go.
    unclaimed.reset();
  }

 private:
  struct Share {
    Share(LongLineBudget* budget, qsizetype bytes) : budget(budget), bytes(bytes) {}
    ~Share() { budget->giveBack(bytes); }
    LongLineBudget* budget;
    qsizetype bytes;
  };
  struct Queued {
    Waiter waiter;
    qsizetype bytes;
    Wake wake;
  };
  struct Handed {
    Waiter waiter;
    std::shared_ptr<void> share;
    Wake wake;
  };

  // The freed bytes are handed on before anyone can take them again: the
  // transport giving a share back reads on at once, and would otherwise
  // take it back before a waiting one is woken.
  void giveBack(qsizetype bytes) {
    std::lock_guard lock(m_mutex);
    m_free += bytes;
    while (!m_queue.empty() && m_queue.front().bytes <= m_free) {
      Queued next = std::move(m_queue.front());
      m_queue.pop_front();
      m_free -= next.bytes;
      m_handed.push_back({next.waiter, std::make_shared<Share>(this, next.bytes), std::move(next.wake)});
    }
    if (m_handed.empty() || m_deliveryPosted) return;
    m_deliveryPosted = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { deliver(); }, Qt::QueuedConnection);
  }

  // One at a time: a waiter handed its share may end another transport,
  // which is then forgotten and not called.
  void deliver() {
    for (;;) {
      Handed next;
      {
        std::lock_guard lock(m_mutex);
        if (m_handed.empty()) {
          m_deliveryPosted = false;
          return;
        }
        next = std::move(m_handed.front());
        m_handed.pop_front();
      }
      next.wake(std::move(next.share));
    }
  }

  // Each watcher is looked up afresh before it is called: one called may
  // end another's line.
  void noticeContention() {
    std::vector<Waiter> watchers;
    {
      std::lock_guard lock(m_mutex);
      m_noticePosted = false;
      if (m_queue.empty()) return;
      for (const auto& entry : m_watchers) watchers.push_back(entry.first);
    }
    for (const Waiter watcher : watchers) {
      std::function<void()> onContended;
      {
        std::lock_guard lock(m_mutex);
        const auto found = std::find_if(m_watchers.begin(), m_watchers.end(),
                                        [watcher](const auto& entry) { return entry.first == watcher; });
        if (found != m_watchers.end()) onContended = found->second;
      }
      if (onContended) onContended();
    }
  }

  std::mutex m_mutex;
  qsizetype m_free = McpLongLineBudget::kBytes;
  std::deque<Queued> m_queue;
  std::deque<Handed> m_handed;
  std::vector<std::pair<Waiter, std::function<void()>>> m_watchers;
  bool m_deliveryPosted = false;
  bool m_noticePosted = false;
};

// Never destroyed: a share may be given back during the exit.
LongLineBudget& longLineBudget() {
  static auto* budget = new LongLineBudget;
  return *budget;
}

}  // namespace

struct ProcessMcpTransport::Impl {
  using Clock = std::chrono::steady_clock;

  // One read from the server's pipe: a pipe holds 64 KiB unless its writer
  // enlarges it.
  static constexpr qsizetype kReadBytes = qsizetype(64) << 10;
  // Reads per turn of the event loop, so that a server writing without
  // pause never keeps the loop from turning.
  static constexpr int kReadsPerTurn = 16;

  Impl(TimerSource& timerSource, McpProcessLimits processLimits)
      : timers(&timerSource),
        limits(processLimits),
        splitter([this](QByteArray line) { deliverLine(std::move(line)); },
                 [this](QByteArray line, QString message) { deliverError(std::move(line), std::move(message)); },
                 [this](QString message) { giveUp(std::move(message)); }, processLimits.maxLineBytes) {
    splitter.setMayGrowLong([this] { return takeLineShare(); });
  }

  ~Impl() {
    endLineWatch();
    longLineBudget().forget(this);
    outputReady.reset();
    if (output >= 0) ::close(output);
  }

  // Taken once per line: one handed over while it waited is its own.
  bool takeLineShare() {
    if (!lineShare) {
      lineShare = longLineBudget().take(std::min(limits.maxLineBytes, McpLongLineBudget::kBytes), this,
                                        [this](std::shared_ptr<void> share) {
                                          lineShare = std::move(share);
                                          waitingForShare = false;
                                          beginLineWatch();
                                          pump();
                                        });
      if (lineShare) beginLineWatch();
    }
    waitingForShare = lineShare == nullptr;
    return !waitingForShare;
  }

  // The share of the line being read goes back, and its watch ends.
  void releaseLineShare() {
    endLineWatch();
    lineShare.reset();
  }

  // The line's share goes with it to the listener, who may keep it.
  void deliverLine(QByteArray line) {
    endLineWatch();
    deliveredShare = std::exchange(lineShare, {});
    if (!closed && listener.onLine) listener.onLine(std::move(line));
    deliveredShare.reset();
  }

  void deliverError(QByteArray line, QString message) {
    endLineWatch();
    deliveredShare = std::exchange(lineShare, {});
    if (!closed && listener.onError) listener.onError(std::move(line), std::move(message));
    deliveredShare.reset();
  }

  // Stops reading for good: what the server still writes is dropped.
  void stopSplitting() {
    splitter.discard();
    releaseLineShare();
    waitingForShare = false;
    longLineBudget().forget(this);
  }

  // A line that has just taken its share is held to the pace from now on,
  // and at once to a steady one if lines wait already.
  void beginLineWatch() {
    const Clock::time_point now = Clock::now();
    watched = {now, splitter.pendingBytes(), now, splitter.pendingBytes(), now, std::nullopt};
    if (longLineBudget().contended()) watched.contendedFrom = now;
    longLineBudget().watch(this, [this] {
      watched.contendedFrom = Clock::now();
      watchLine();
    });
  }

  void endLineWatch() {
    cancelLineWatch();
    longLineBudget().unwatch(this);
  }

  // What the line has grown since it was last looked at earns it time at
  // the steady pace, never more than the credit ahead of now: a line that
  // has stopped has only what its last bytes earned.
  void noteGrowth(Clock::time_point now) {
    const qsizetype grown = splitter.pendingBytes() - watched.watchedBytes;
    if (grown == 0) return;
    watched.watchedBytes = splitter.pendingBytes();
    watched.grewAt = now;
    const auto earned = std::chrono::microseconds(std::max<qint64>(grown, 0) * 1'000'000 /
                                                  std::max<qint64>(limits.longLineSteadyBytesPerSecond, 1));
    watched.steadyUntil = std::min(std::max(watched.steadyUntil, now) + earned, now + limits.longLineSteadyCredit);
  }

  // When the line has taken longer than the stall wait and what it has
  // grown since it took its share take at the full pace.
  Clock::time_point paceDue() const {
    const qint64 grown = std::max<qint64>(splitter.pendingBytes() - watched.takenBytes, 0);
    return watched.takenAt + limits.longLineStall +
           std::chrono::microseconds(grown * 1'000'000 / std::max<qint64>(limits.longLineBytesPerSecond, 1));
  }

  // While lines wait: when the line stops keeping a steady pace, once the
  // grace since the waiting began is over.
  std::optional<Clock::time_point> starvingDue() const {
    if (!watched.contendedFrom) return std::nullopt;
    return std::max(*watched.contendedFrom + limits.longLineContendedGrace, watched.steadyUntil);
  }

  // Why the line being read is refused at `now`, if it is.
  std::optional<QString> lineRefusal(Clock::time_point now) const {
    if (now >= watched.grewAt + limits.longLineStall) {
      return QStringLiteral("The server stopped writing in the middle of a line longer than 1 MiB; the line was refused.");
    }
    const std::optional<Clock::time_point> starving = starvingDue();
    if (now >= paceDue() || (starving && now >= *starving)) {
      return QStringLiteral("The server wrote a line longer than 1 MiB too slowly; the line was refused.");
    }
    return std::nullopt;
  }

  // A long line being read is watched while the transport waits for its
  // server, and only then: while the listener holds the reading back, the
  // line's stop is the app's own. It is judged after each read, and the
  // watch is due at the first moment it would be refused; then what the
  // server wrote meanwhile is read before it is judged, so that a turn of
  // the event loop the app took for itself is not the server's.
  void watchLine() {
    if (!lineShare || closed || paused) {
      cancelLineWatch();
      return;
    }
    const Clock::time_point now = Clock::now();
    noteGrowth(now);
    // Lines wait no more: the grace is over.
    if (watched.contendedFrom && !longLineBudget().contended()) watched.contendedFrom.reset();
    if (std::optional<QString> refusal = lineRefusal(now)) {
      refuseLongLine(std::move(refusal));
      return;
    }
    Clock::time_point due = std::min(watched.grewAt + limits.longLineStall, paceDue());
    if (const std::optional<Clock::time_point> starving = starvingDue()) due = std::min(due, *starving);
    if (lineWatch && due == lineWatchDue) return;
    cancelLineWatch();
    lineWatchDue = due;
    const auto delay = std::chrono::ceil<std::chrono::milliseconds>(std::max(due - now, Clock::duration::zero()));
    lineWatch = timers->startSingleShot(delay, [this] {
      lineWatch.reset();
      pump();
    });
  }

  void cancelLineWatch() {
    if (lineWatch) timers->cancel(*lineWatch);
    lineWatch.reset();
  }

  // Between reads, never inside one: while the transport splits, a long
  // line is either growing or not yet begun.
  void refuseLongLine(std::optional<QString> reason) {
    if (!lineShare || closed || pumping) return;
    releaseLineShare();
    splitter.dropLongLine();
    if (reason && listener.onRefused) listener.onRefused(std::move(*reason));
  }

  bool write(const QByteArray& line) {
    if (closed || process.state() != QProcess::Running) return false;
    // Qt writes to the pipe with SIGPIPE ignored: a gone server fails
    // quietly. It writes as the server reads, a pipeful at a time.
    process.write(line);
    process.write("\n", 1);
    queuedBytes += line.size() + 1;
    return true;
  }

  void answer(QByteArray line) {
    const qsizetype size = line.size() + 1;
    if (answerBytesWaiting + size > McpTransport::kAnswerBacklogBytes || !write(line)) return;
    answersWaiting.emplace_back(queuedBytes, size);
    answerBytesWaiting += size;
  }

  void noteWritten(qint64 bytes) {
    writtenBytes += bytes;
    while (!answersWaiting.empty() && answersWaiting.front().first <= writtenBytes) {
      answerBytesWaiting -= answersWaiting.front().second;
      answersWaiting.pop_front();
    }
  }

  // A server past the line cap gets no grace: it is killed, and whoever
  // waits on it hears why before the end.
  void giveUp(QString message) {
    if (closed) return;
    closed = true;
    ended = true;
    stopSplitting();
    process.closeWriteChannel();
    process.kill();
    const McpTransportListener gone = std::exchange(listener, {});
    if (gone.onFailure) gone.onFailure(std::move(message));
    if (gone.onEnd) gone.onEnd();
  }

  void setPaused(bool pause) {
    const Clock::time_point now = Clock::now();
    // Time the listener held the reading back is not the server's.
    if (pause && !paused) pausedAt = now;
    if (!pause && paused && lineShare) {
      const Clock::duration held = now - pausedAt;
      watched.takenAt += held;
      watched.grewAt += held;
      watched.steadyUntil += held;
      if (watched.contendedFrom) *watched.contendedFrom += held;
    }
    paused = pause;
    if (pause) {
      cancelLineWatch();
      return;
    }
    QMetaObject::invokeMethod(&process, [this] { pump(); }, Qt::QueuedConnection);
  }

  // Only what the transport and its listener hold stops the reading, never
  // what waits to be written.
  bool holdsOutput() const { return !closed && (paused || waitingForShare); }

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
    watchLine();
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
  // The share of the long-line budget of the line being read, and of the
  // line being delivered.
  std::shared_ptr<void> lineShare;
  std::shared_ptr<void> deliveredShare;
  // The line being read past 1 MiB: when it took its share and how long it
  // was then, when it last grew and to what, until when what it grew
  // lately keeps it steady, and since when lines have waited for a share
  // while it is read.
  struct LongLine {
    Clock::time_point takenAt;
    qsizetype takenBytes = 0;
    Clock::time_point grewAt;
    qsizetype watchedBytes = 0;
    Clock::time_point steadyUntil;
    std::optional<Clock::time_point> contendedFrom;
  };
  LongLine watched;
  // Due when the line would first be refused.
  std::optional<TimerSource::TimerId> lineWatch;
  Clock::time_point lineWatchDue;
  Clock::time_point pausedAt;
  // Bytes handed to the process to write, and written; the ends (in those
  // bytes) and sizes of answers not yet written, and their total.
  qint64 queuedBytes = 0;
  qint64 writtenBytes = 0;
  std::deque<std::pair<qint64, qsizetype>> answersWaiting;
  qsizetype answerBytesWaiting = 0;
  // Nothing is read before a listener is set.
  bool paused = true;
  bool waitingForShare = false;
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
  QObject::connect(&process, &QProcess::bytesWritten, &process, [state](qint64 bytes) { state->noteWritten(bytes); });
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

void ProcessMcpTransport::send(QByteArray line) { m_impl->write(line); }

void ProcessMcpTransport::answer(QByteArray line) { m_impl->answer(std::move(line)); }

std::shared_ptr<void> ProcessMcpTransport::takeLineShare() { return std::move(m_impl->deliveredShare); }

void ProcessMcpTransport::refuseLongLine() { m_impl->refuseLongLine(std::nullopt); }

QCoro::Task<void> ProcessMcpTransport::close() {
  Impl* state = m_impl.get();
  if (state->closed) co_return;
  state->closed = true;
  state->stopSplitting();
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
