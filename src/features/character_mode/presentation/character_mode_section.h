#pragma once
// The block of the character workspace in which a mode is picked or
// created and its loadout for a group of slots is shown and edited; with
// details, also its identity overrides and mode references. Everything
// shown comes from the mode providers; dialogs open with open() and their
// results count only while the view that opened them is still there.
// Failed writes are shown as notices of the window's NoticeHost.
#include "features/character_mode/domain/character_mode_model.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>
#include <vector>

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

}  // namespace zelk
