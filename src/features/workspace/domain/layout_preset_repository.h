#pragma once
// Where a project keeps its named layouts and its current layout.
#include "features/workspace_contract/domain/layout_preset.h"

#include <QString>

#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zelk {

class LayoutPresetRepository {
 public:
  virtual ~LayoutPresetRepository() = default;

  // Every preset of the project, in the order storage yields them.
  virtual QCoro::Task<std::vector<LayoutPreset>> list(QString projectId) = 0;
  // Replaces a preset of the same name.
  virtual QCoro::Task<void> save(QString projectId, LayoutPreset preset) = 0;
  // Every preset of the project with that name.
  virtual QCoro::Task<void> remove(QString projectId, QString name) = 0;
  // The project's last layout; none when it has none stored.
  virtual QCoro::Task<std::optional<PanelLayout>> restore(QString projectId) = 0;
  virtual QCoro::Task<void> persist(QString projectId, PanelLayout layout) = 0;
};

}  // namespace zelk
