#pragma once
// The block of the character workspace in which a mode is picked or
// created and its loadout for a group of slots is shown and edited; with
// details, also its identity overrides and mode references. Everything
// shown comes from the mode providers; dialogs open with open() and their
// results count only while the view that opened them is still there.
// Failed writes are shown as notices of the window's NoticeHost.
#include "database/project/tables/assets.h"
#include "database/project/tables/character_loadout_entries.h"
#include "features/character_mode/domain/character_mode_model.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace zelk {

class ProviderContainer;
class ProviderWatcher;

class CharacterModeSection final : public QWidget {
  Q_OBJECT
 public:
  CharacterModeSection(ProviderContainer& providers, QString characterId, QString title,
                       std::vector<LoadoutSlot> slots, bool showModeDetails, QWidget* parent = nullptr);

 private:
  void refresh();
  static QCoro::Task<void> createMode(QPointer<CharacterModeSection> self);

  ProviderContainer& m_providers;
  ProviderWatcher* m_watcher;
  QString m_characterId;
  QString m_title;
  std::vector<LoadoutSlot> m_slots;
  bool m_showModeDetails;
  QVBoxLayout* m_layout;
  QWidget* m_content = nullptr;
};

// The editor's "−", number and "+", from 1 to 99.
class QuantityStepper final : public QWidget {
  Q_OBJECT
 public:
  QuantityStepper(int quantity, std::function<void(int)> changed, QWidget* parent = nullptr);
};

// The loadout card's editor over the section's slots.
class LoadoutEditorDialog final : public QDialog {
  Q_OBJECT
 public:
  LoadoutEditorDialog(ProviderContainer& providers, CharacterMode mode, std::vector<LoadoutSlot> slots,
                      const std::vector<db::CharacterLoadoutEntry>& entries, std::vector<db::Asset> assets,
                      QWidget* parent = nullptr);

  // The slot's row of the list, for tests and the tour.
  QWidget* rowOf(LoadoutSlot slot) const;
  // Opens the chooser of that slot (what its "Choose" button does).
  void choose(LoadoutSlot slot);
  QCoro::Task<void> save();

 private:
  struct SlotState {
    LoadoutSlot slot = LoadoutSlot::wardrobe;
    std::optional<QString> loadedAsset;
    int loadedQuantity = 1;
    std::optional<QString> editedAsset;
    int editedQuantity = 1;
  };
  void redraw();
  QString nameOf(const std::optional<QString>& assetId) const;
  static QCoro::Task<void> runChooser(QPointer<LoadoutEditorDialog> self, std::size_t index);
  static QCoro::Task<void> runSave(QPointer<LoadoutEditorDialog> self);

  ProviderContainer& m_providers;
  CharacterMode m_mode;
  std::vector<SlotState> m_states;
  std::vector<db::Asset> m_assets;
  std::vector<db::Asset> m_ownAssets;
  QWidget* m_rows = nullptr;
  bool m_saving = false;
};

// A dialog with one text field; the trimmed text when accepted.
QCoro::Task<std::optional<QString>> promptText(QWidget* parent, QString objectName, QString title, QString label,
                                               QString acceptLabel);

}  // namespace zelk
