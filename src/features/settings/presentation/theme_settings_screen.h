#pragma once
// Chooses the theme mode and the accent. Both belong to the theme
// controllers; the screen shows their current values and forwards a choice,
// and its selection moves only once the controller has the new value.
#include <QWidget>

#include <vector>

class QRadioButton;

namespace zelk {

class AccentChoice;
class ProviderContainer;
class ProviderWatcher;

class ThemeSettingsScreen final : public QWidget {
  Q_OBJECT

 public:
  // The container must outlive the screen.
  explicit ThemeSettingsScreen(ProviderContainer& providers, QWidget* parent = nullptr);

  // "Dark", "Light", "System", in this order.
  const std::vector<QRadioButton*>& modeRows() const { return m_modes; }
  const std::vector<AccentChoice*>& accentChips() const { return m_accents; }

 private:
  void refresh();

  ProviderWatcher* m_watcher;
  std::vector<QRadioButton*> m_modes;
  std::vector<AccentChoice*> m_accents;
};

}  // namespace zelk
