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
std::atomic<int> g_received{0};

void onSignal(int signal) {
  // Only async-signal-safe calls here.
  if (g_received.fetch_add(1) >= 1) ::_exit(128 + signal);
  const char number = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
}

}  // namespace

TerminationSignalWatcher::TerminationSignalWatcher(std::function<void()> requestClose, QObject* parent,
                                                   std::chrono::milliseconds closeBound)
    : QObject(parent), m_requestClose(std::move(requestClose)), m_closeBound(closeBound) {
  if (g_pipe[0] != -1) throw StateError(QStringLiteral("A termination signal watcher is already installed"));
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw StateError(QStringLiteral("Could not create the termination signal pipe"));
  }
  g_received = 0;
  m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignalWatcher::readSignal);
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
  delete m_notifier;
  ::close(g_pipe[0]);
  ::close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignalWatcher::readSignal() {
  char number = 0;
  while (::read(g_pipe[0], &number, 1) == 1) {
  }
  if (m_closing) return;
  m_closing = true;
  // A close that waits on something that never comes must not outlive the
  // session's end.
  const int signal = number;
  QTimer::singleShot(m_closeBound, this, [signal] { ::_exit(128 + signal); });
  if (m_requestClose) m_requestClose();
}

}  // namespace zelk
