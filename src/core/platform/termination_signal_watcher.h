#pragma once
// Turns SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C, a closed terminal)
// into a call on the event loop, so the app ends the way closing its window
// does and every editor's final save runs. The handler only writes the
// signal's number to a pipe; a notifier reads it on the UI thread. A second
// signal, or a close that has not ended within the bound, ends the process
// at once. One watcher per process.
#include <QObject>

#include <chrono>
#include <functional>

class QSocketNotifier;

namespace zelk {

class TerminationSignalWatcher final : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kCloseBound{20000};

  // `requestClose` runs once, on the first signal.
  explicit TerminationSignalWatcher(std::function<void()> requestClose, QObject* parent = nullptr,
                                    std::chrono::milliseconds closeBound = kCloseBound);
  ~TerminationSignalWatcher() override;
  TerminationSignalWatcher(const TerminationSignalWatcher&) = delete;
  TerminationSignalWatcher& operator=(const TerminationSignalWatcher&) = delete;

 private:
  void readSignal();

  std::function<void()> m_requestClose;
  std::chrono::milliseconds m_closeBound;
  QSocketNotifier* m_notifier = nullptr;
  bool m_closing = false;
};

}  // namespace zelk
