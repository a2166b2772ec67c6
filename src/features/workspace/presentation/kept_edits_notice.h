#pragma once
// Above the workspace's centre pane while edits kept when the app last ended
// wait for their place (KeptEditsWaiting): one line per edit, naming its
// target, with "Open", "Store" and "Drop"; a target that no longer exists is
// said so, with the text shown for copying. Hidden while nothing waits.
#include <QFrame>

namespace zelk {

class ProviderContainer;
class ProviderWatcher;
struct WaitingKeptEdit;

class KeptEditsNotice final : public QFrame {
  Q_OBJECT

 public:
  explicit KeptEditsNotice(ProviderContainer& providers, QWidget* parent = nullptr);

 private:
  void refresh();
  QWidget* lineFor(const WaitingKeptEdit& edit);

  ProviderWatcher* m_watcher;
};

}  // namespace zelk
