#pragma once
// The compact theme picker: a palette button whose menu chooses the mode
// and the accent. It reads themeControllerProvider and
// themeAccentControllerProvider and calls their notifiers without waiting;
// the app restyles once the choice has been saved.
#include <QToolButton>

class QMenu;

namespace zelk {

class ProviderContainer;
class ProviderWatcher;

class ThemeModeMenu final : public QToolButton {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 48;
  static constexpr int kLeadingSize = 18;
  static constexpr int kGap = 12;

  // The container must outlive the menu.
  explicit ThemeModeMenu(ProviderContainer& providers, int iconSize = 20, QWidget* parent = nullptr);

  QMenu* popup() const { return m_menu; }

 private:
  // Rebuilds the menu's items from the providers' current values.
  void refresh();
  void refreshIcon();

  ProviderWatcher* m_watcher;
  int m_iconSize;
  QMenu* m_menu;
};

}  // namespace zelk
