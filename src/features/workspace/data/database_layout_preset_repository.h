#pragma once
// Presets and the current layout of projects in one open project database
// (`layout_presets`, `project_layout_states`). The repository keeps the
// database object alive; once the session has closed it, every call fails.
#include "features/workspace/domain/layout_preset_repository.h"

#include <memory>

namespace zelk {

class ProjectDatabase;

class DatabaseLayoutPresetRepository final : public LayoutPresetRepository {
 public:
  explicit DatabaseLayoutPresetRepository(std::shared_ptr<ProjectDatabase> database);

  QCoro::Task<std::vector<LayoutPreset>> list(QString projectId) override;
  QCoro::Task<void> save(QString projectId, LayoutPreset preset) override;
  QCoro::Task<void> remove(QString projectId, QString name) override;
  QCoro::Task<std::optional<PanelLayout>> restore(QString projectId) override;
  QCoro::Task<void> persist(QString projectId, PanelLayout layout) override;

  ProjectDatabase* database() const { return m_database.get(); }

 private:
  std::shared_ptr<ProjectDatabase> m_database;
};

}  // namespace zelk
