#pragma once
// The strip of open workspace tabs. It keeps no tabs of its own: it shows
// what it is given and reports activate, close and close-others by tab id.
#include "features/workspace/domain/workspace_tabs_state.h"

#include <QWidget>

#include <functional>

class QTabBar;

namespace zelk {

class WorkspaceTabBar final : public QWidget {
  Q_OBJECT

 public:
  using TabAction = std::function<void(const QString& tabId)>;

  WorkspaceTabBar(TabAction activate, TabAction close, TabAction closeOthers, QWidget* parent = nullptr);

  void setTabs(const WorkspaceTabsState& state);
  QTabBar* tabBar() const { return m_bar; }

 private:
  QString tabIdAt(int index) const;

  TabAction m_activate;
  TabAction m_close;
  TabAction m_closeOthers;
  QTabBar* m_bar;
  bool m_updating = false;
};

}  // namespace zelk
