#pragma once
// The notices above the workspace's centre pane (kept edits, set-aside
// logs) in one band that scrolls as one and never takes more than a share
// of the window's height, so the work stays in view below however many
// notices wait. Hidden while none shows.
#include <QScrollArea>

class QVBoxLayout;

namespace zelk {

class WorkspaceNoticeBand final : public QScrollArea {
  Q_OBJECT

 public:
  // Of the window's height: under a third.
  static constexpr double kShareOfHeight = 0.3;

  explicit WorkspaceNoticeBand(QWidget* parent);

  // Below the notices added before it; the notice shows and hides itself.
  void addNotice(QWidget* notice);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fit();

  QWidget* m_column;
  QVBoxLayout* m_notices;
  QList<QWidget*> m_shown;
  bool m_fitQueued = false;
};

// A notice of the band in the warning's tint, its texts in the warning's
// text variant, which reads on it; painted again at each theme change.
// Keyed on the notice's object name.
void paintAsWarningNotice(QWidget* notice);

}  // namespace zelk
