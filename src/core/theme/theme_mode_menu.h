#pragma once
// The compact theme picker: a palette button whose menu chooses the mode
// and the accent. The menu does not wait for the change; the app restyles
// once the controller has saved it.
#include <QToolButton>

class QMenu;

namespace zelk {

class ThemeAccentController;
class ThemeController;

class ThemeModeMenu final : public QToolButton {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 48;
  static constexpr int kLeadingSize = 18;
  static constexpr int kGap = 12;

  ThemeModeMenu(ThemeController& mode, ThemeAccentController& accent, int iconSize = 20, QWidget* parent = nullptr);

  QMenu* popup() const { return m_menu; }
  // Rebuilds the menu's items from the controllers' current values; runs
  // each time the menu opens.
  void populate();

 private:
  void refreshIcon();

  ThemeController& m_mode;
  ThemeAccentController& m_accent;
  int m_iconSize;
  QMenu* m_menu;
};

}  // namespace zelk
