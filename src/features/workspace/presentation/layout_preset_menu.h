#pragma once
// The preset menu button of the top bar: one entry per preset (its name, a
// check on the active one, a control that deletes it), then "Save current
// layout", which asks for a name. It holds no state: the owner hands it
// the presets and the active name, and hears what the user chose.
#include "features/workspace_contract/domain/layout_preset.h"

#include <QToolButton>

#include <functional>
#include <optional>
#include <vector>

class QMenu;

namespace zelk {

class LayoutPresetMenu final : public QToolButton {
  Q_OBJECT

 public:
  static constexpr int kEntryHeight = 48;

  struct Actions {
    std::function<void(const QString& name)> apply;
    std::function<void(const QString& name)> save;
    std::function<void(const QString& name)> remove;
  };

  LayoutPresetMenu(Actions actions, const QString& key, QWidget* parent = nullptr);

  void setPresets(std::vector<LayoutPreset> presets, std::optional<QString> activeName);
  QMenu* presetMenu() const { return m_menu; }
  // Opens the menu below the button without waiting for it to close.
  void openMenu();
  // The save prompt; it calls the save action with a name that is not
  // blank.
  void openSavePrompt();

 private:
  void fillMenu();

  Actions m_actions;
  QMenu* m_menu;
  std::vector<LayoutPreset> m_presets;
  std::optional<QString> m_activeName;
};

}  // namespace zelk
