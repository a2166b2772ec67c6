#pragma once
// The "View" menu of the top bar: show or hide the explorer and the
// inspector, and focus mode (both hidden). Its icon tells focus mode.
#include <QToolButton>

class QMenu;

namespace zelk {

class ProviderContainer;
class ProviderWatcher;

class PanelToggleButtons final : public QToolButton {
  Q_OBJECT

 public:
  static constexpr int kEntryHeight = 36;

  explicit PanelToggleButtons(ProviderContainer& providers, QWidget* parent = nullptr);
  QMenu* viewMenu() const { return m_menu; }

 private:
  void refresh();
  void fillMenu();

  ProviderWatcher* m_watcher;
  QMenu* m_menu;
};

}  // namespace zelk
