#pragma once
// Above the workspace's centre pane while edits kept when the app last ended
// wait for their place (KeptEditsWaiting): a heading with their count that
// folds the list away, and a list of bounded height, one line per edit
// naming its target in words. An edit whose target holds another text shows
// both (the start of each: a text of megabytes is never laid out whole)
// with "Use kept text", "Keep current text" and "Copy kept text"; a target
// that no longer exists, or that nothing here can take, offers its text to
// copy or drop. Hidden while nothing waits.
#include <QFrame>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zelk {

class ProviderContainer;
class ProviderWatcher;
struct WaitingKeptEdit;

class KeptEditsNotice final : public QFrame {
  Q_OBJECT

 public:
  // The start of a text a preview shows; "Copy" takes all of it.
  static constexpr qsizetype kPreviewChars = 1200;
  // The list scrolls past this, so the notice never takes most of a screen.
  static constexpr int kListMaxHeight = 132;

  explicit KeptEditsNotice(ProviderContainer& providers, QWidget* parent = nullptr);

 private:
  void refresh();
  void setFolded(bool folded);
  QWidget* lineFor(const WaitingKeptEdit& edit);

  ProviderWatcher* m_watcher;
  QLabel* m_heading;
  QPushButton* m_fold;
  QScrollArea* m_list;
  QVBoxLayout* m_lines;
  bool m_folded = false;
};

}  // namespace zelk
