#pragma once
// Above the workspace's centre pane while edits kept when the app last ended
// wait for their place (KeptEditsWaiting): a heading that says what is held
// and folds the list away, and the list, one item per edit naming its target
// in words. An edit whose target holds another text shows both (the start
// of each, in whole lines: a text of megabytes is never laid out whole) with
// "Use kept text", "Keep current text" and "Copy kept text"; a target that
// no longer exists, or that nothing here can take, offers its text to copy
// or drop. A text let go ("Drop", "Keep current text") is gone for good, so
// the notice asks first, and a press as the band moves under the pointer is
// not taken. The list does not scroll by itself: the band of notices it
// stands in scrolls as one. It opens folded when it holds only texts that
// kept edits replaced, which ask for nothing. Hidden while nothing waits.
#include <QFrame>
#include <QSet>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zelk {

class ProviderContainer;
class ProviderWatcher;
struct WaitingKeptEdit;

class KeptEditsNotice final : public QFrame {
  Q_OBJECT

 public:
  // The start of a text a preview stands for; "Copy" takes all of it.
  static constexpr qsizetype kPreviewChars = 1200;
  // The whole lines a preview shows at most.
  static constexpr int kPreviewLines = 3;

  explicit KeptEditsNotice(ProviderContainer& providers, QWidget* parent = nullptr);

 private:
  void refresh();
  void setFolded(bool folded);
  QWidget* lineFor(const WaitingKeptEdit& edit);

  ProviderWatcher* m_watcher;
  QLabel* m_heading;
  QPushButton* m_fold;
  QWidget* m_list;
  QVBoxLayout* m_lines;
  bool m_folded = false;
  // The last refresh showed edits: a notice that appears picks its fold.
  bool m_holding = false;
  // The kept (not replaced) edits shown so far: a new one unfolds the list.
  QSet<int> m_keptShown;
};

}  // namespace zelk
