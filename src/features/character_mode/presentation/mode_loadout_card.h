#pragma once
// The section's loadout card: the shown mode's entries in the section's
// slots and the "Edit Loadout" button that opens the editor.
#include "database/project/tables/character_loadout_entries.h"
#include "features/character_mode/domain/character_mode_model.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>
#include <vector>

class QVBoxLayout;

namespace zelk {

class ProviderContainer;
class ProviderWatcher;

// The mode's entries in the section's slots and the "Edit Loadout" button.
class ModeLoadoutCard final : public QWidget {
 public:
  ModeLoadoutCard(ProviderContainer& providers, CharacterMode mode, QString title, std::vector<LoadoutSlot> slots);

 private:
  void refresh();
  static QCoro::Task<void> editLoadout(QPointer<ModeLoadoutCard> self, std::vector<db::CharacterLoadoutEntry> entries);

  ProviderContainer& m_providers;
  ProviderWatcher* m_watcher;
  CharacterMode m_mode;
  QString m_title;
  std::vector<LoadoutSlot> m_slots;
  QVBoxLayout* m_layout;
  QWidget* m_content = nullptr;
};

}  // namespace zelk
