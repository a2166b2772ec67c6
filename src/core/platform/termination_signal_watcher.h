#pragma once
// Turns SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C, a closed terminal)
// into a call on the event loop, so the app ends the way closing its window
// does and every editor's final save runs. The handler only writes the
// signal's number to a pipe; a notifier reads it on the UI thread. A close
// that has not ended within the bound, or a second signal, ends the process
// at once, after `beforeForcedExit` has written down what would be lost; a
// third signal, or a second one whose end the UI thread does not reach
// within a few seconds, ends it without that. An answer of the user that
// keeps the app open disarms the bound. One watcher per process.
#include <QObject>

#include <chrono>
#include <functional>

class QSocketNotifier;
class QTimer;

namespace zelk {

class TerminationSignalWatcher final : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kCloseBound{20000};
  // How long a second signal waits for the UI thread before the process
  // ends anyway.
  static constexpr unsigned kForcedExitBoundSeconds = 5;

  // `requestClose` runs on the first signal, and again on the first signal
  // after the user chose to stay.
  explicit TerminationSignalWatcher(std::function<void()> requestClose, QObject* parent = nullptr,
                                    std::chrono::milliseconds closeBound = kCloseBound,
                                    std::function<void()> beforeForcedExit = {});
  ~TerminationSignalWatcher() override;
  TerminationSignalWatcher(const TerminationSignalWatcher&) = delete;
  TerminationSignalWatcher& operator=(const TerminationSignalWatcher&) = delete;

  // The user answered the close a signal asked for by staying: the process
  // is not ended for that signal, and the next one asks again. Does nothing
  // without a watcher or a signal.
  static void closeDeclined();
  bool isClosing() const { return m_closing; }

 private:
  void readSignal();
  void declineClose();
  [[noreturn]] void forceExit(int signal);

  std::function<void()> m_requestClose;
  std::function<void()> m_beforeForcedExit;
  std::chrono::milliseconds m_closeBound;
  QSocketNotifier* m_notifier = nullptr;
  QTimer* m_bound = nullptr;
  int m_signal = 0;
  bool m_closing = false;
};

}  // namespace zelk
