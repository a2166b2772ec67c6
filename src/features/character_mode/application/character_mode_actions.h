#pragma once
// Changing modes and loadouts from the views: each runs the repository
// operation on the open project and then invalidates what it changed. A
// failure reaches the caller and skips the invalidation. Without an open
// project nothing happens. Built per use; it owns nothing.
#include "database/project/tables/assets.h"
#include "features/character_mode/domain/character_mode_model.h"

#include <QString>

#include <optional>
#include <qcoro/qcorotask.h>

namespace zelk {

class ProviderContainer;

class CharacterModeActions {
 public:
  explicit CharacterModeActions(ProviderContainer& providers) : m_providers(&providers) {}

  // The new mode's id, selected so it is shown at once but not remembered.
  QCoro::Task<std::optional<QString>> create(QString characterId, QString name);
  QCoro::Task<void> setSlot(QString assetId, QString modeId, long long quantity, LoadoutSlot slot);
  QCoro::Task<void> removeSlot(QString assetId, QString modeId, LoadoutSlot slot);
  // A bare asset of a stand-alone type (trimmed name and description).
  QCoro::Task<std::optional<db::Asset>> createStandaloneAsset(QString name, QString type, QString description);
  // Not a slot change: the quantity of an entry the slot already holds.
  QCoro::Task<void> updateQuantity(QString assetId, QString modeId, long long quantity, LoadoutSlot slot);

 private:
  ProviderContainer* m_providers;
};

}  // namespace zelk
