#pragma once
// The strip of open workspace tabs above the centre pane. It keeps no tabs
// of its own: it draws what it is given and reports activate, close and
// close-others by tab id.
#include "features/workspace_contract/domain/workspace_tabs_state.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QScrollArea;

namespace zelk {

class WorkspaceTabBar final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 36;
  static constexpr int kTabWidth = 180;
  static constexpr int kTabPadding = 8;
  static constexpr int kCloseIconSize = 14;
  static constexpr int kClosePadding = 4;

  using TabAction = std::function<void(const QString& tabId)>;

  WorkspaceTabBar(TabAction activate, TabAction close, TabAction closeOthers, QWidget* parent = nullptr);

  void setTabs(const WorkspaceTabsState& state);

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The strip has no scroll bar; the wheel moves it sideways.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TabAction m_activate;
  TabAction m_close;
  TabAction m_closeOthers;
  QScrollArea* m_scroll;
  QWidget* m_row;
  QHBoxLayout* m_rowLayout;
};

}  // namespace zelk
