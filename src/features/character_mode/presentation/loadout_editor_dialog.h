#pragma once
// The loadout card's editor: one row per slot of the section with the chosen
// asset, its quantity stepper and the chooser, saved slot by slot.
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

namespace zelk {

class ProviderContainer;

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

}  // namespace zelk
