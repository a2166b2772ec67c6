#include "features/workspace/data/database_layout_preset_repository.h"

#include "database/project/project_database.h"
#include "database/project/tables/layout_presets.h"
#include "database/project/tables/project_layout_states.h"
#include "database/sql/fold_gate_pass.h"
#include "features/workspace/data/layout_json.h"

namespace zelk {

using db::LayoutPresetsTable;
using db::ProjectLayoutStatesTable;

namespace {

// Layouts stored while 240 was the explorer's default width come back with
// today's default.
constexpr double kFormerDefaultLeftWidth = 240;

}  // namespace

DatabaseLayoutPresetRepository::DatabaseLayoutPresetRepository(std::shared_ptr<ProjectDatabase> database)
    : m_database(std::move(database)) {}

// Each call is a few statements. A write first waits for the fold's gate
// without holding the thread, so it may land after the call returns: a
// caller that must see it land before the database closes awaits it.
QCoro::Task<std::vector<LayoutPreset>> DatabaseLayoutPresetRepository::list(QString projectId) {
  std::vector<LayoutPreset> presets;
  for (const db::LayoutPresetRow& row :
       m_database->layoutPresets().select({.where = LayoutPresetsTable::projectId.equals(projectId)})) {
    presets.push_back(LayoutPreset{row.name(), decodePanelLayout(row.json())});
  }
  co_return presets;
}

QCoro::Task<void> DatabaseLayoutPresetRepository::save(QString projectId, LayoutPreset preset) {
  const std::shared_ptr<ProjectDatabase> database = m_database;
  const sql::FoldGate::Pass passed = co_await sql::passFoldGate(*database);
  database->insertOnConflictUpdate(db::LayoutPresetsCompanion::insert(
      projectId + QLatin1Char('_') + preset.name, projectId, preset.name, encodePanelLayout(preset.layout)));
}

QCoro::Task<void> DatabaseLayoutPresetRepository::remove(QString projectId, QString name) {
  const std::shared_ptr<ProjectDatabase> database = m_database;
  const sql::FoldGate::Pass passed = co_await sql::passFoldGate(*database);
  database->layoutPresets().deleteWhere(LayoutPresetsTable::projectId.equals(projectId) &&
                                        LayoutPresetsTable::name.equals(name));
}

QCoro::Task<std::optional<PanelLayout>> DatabaseLayoutPresetRepository::restore(QString projectId) {
  const std::optional<db::ProjectLayoutState> row =
      m_database->projectLayoutStates().selectOne({.where = ProjectLayoutStatesTable::projectId.equals(projectId)});
  if (!row) co_return std::nullopt;
  PanelLayout layout = decodePanelLayout(row->json());
  if (layout.leftWidth == kFormerDefaultLeftWidth) layout.leftWidth = PanelLayout::defaults().leftWidth;
  co_return layout;
}

QCoro::Task<void> DatabaseLayoutPresetRepository::persist(QString projectId, PanelLayout layout) {
  const std::shared_ptr<ProjectDatabase> database = m_database;
  const sql::FoldGate::Pass passed = co_await sql::passFoldGate(*database);
  database->insertOnConflictUpdate(db::ProjectLayoutStatesCompanion::insert(projectId, encodePanelLayout(layout)));
}

}  // namespace zelk
