#include "core/platform/termination_signal_watcher.h"

#include "core/errors.h"

#include <QSocketNotifier>
#include <QTimer>

#include <array>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace zelk {

namespace {

constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

int g_pipe[2] = {-1, -1};
// Signals since the last one the user answered by staying.
std::atomic<int> g_received{0};
TerminationSignalWatcher* g_watcher = nullptr;

void onSignal(int signal) {
  // Only async-signal-safe calls here.
  const int earlier = g_received.fetch_add(1);
  if (earlier >= 2) ::_exit(128 + signal);
  // SIGALRM's default action ends the process should the UI thread not
  // come round to the forced exit.
  if (earlier == 1) ::alarm(TerminationSignalWatcher::kForcedExitBoundSeconds);
  const char number = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
}

}  // namespace

TerminationSignalWatcher::TerminationSignalWatcher(std::function<void()> requestClose, QObject* parent,
                                                   std::chrono::milliseconds closeBound,
                                                   std::function<void()> beforeForcedExit)
    : QObject(parent),
      m_requestClose(std::move(requestClose)),
      m_beforeForcedExit(std::move(beforeForcedExit)),
      m_closeBound(closeBound) {
  if (g_pipe[0] != -1) throw StateError(QStringLiteral("A termination signal watcher is already installed"));
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw StateError(QStringLiteral("Could not create the termination signal pipe"));
  }
  g_received = 0;
  g_watcher = this;
  m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignalWatcher::readSignal);
  m_bound = new QTimer(this);
  m_bound->setSingleShot(true);
  connect(m_bound, &QTimer::timeout, this, [this] { forceExit(m_signal); });
  struct sigaction action {};
  action.sa_handler = &onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

TerminationSignalWatcher::~TerminationSignalWatcher() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
  g_watcher = nullptr;
  delete m_notifier;
  ::close(g_pipe[0]);
  ::close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignalWatcher::closeDeclined() {
  if (g_watcher != nullptr) g_watcher->declineClose();
}

void TerminationSignalWatcher::declineClose() {
  if (!m_closing) return;
  m_closing = false;
  m_bound->stop();
  // A second signal already on its way still ends the process.
  if (g_received.load() <= 1) g_received = 0;
}

void TerminationSignalWatcher::readSignal() {
  char number = 0;
  int read = 0;
  while (::read(g_pipe[0], &number, 1) == 1) ++read;
  if (read == 0) return;
  if (m_closing) {
    // Asked twice: the user, or the session's end, will not wait.
    forceExit(number);
  }
  m_closing = true;
  m_signal = number;
  if (read > 1) forceExit(number);
  // A close that waits on something that never comes must not outlive the
  // session's end.
  m_bound->start(m_closeBound);
  if (m_requestClose) m_requestClose();
}

void TerminationSignalWatcher::forceExit(int signal) {
  if (m_beforeForcedExit) {
    try {
      m_beforeForcedExit();
    } catch (...) {
      // Ending is what is left to do.
    }
  }
  ::_exit(128 + signal);
}

}  // namespace zelk
