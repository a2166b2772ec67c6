/*
 * Puts the view menu first in a row without margins and appends the preset menu when the first
 * project id arrives. A later id goes to that same menu, while an absent id destroys it, so the
 * next project starts with a new one.
 */
#include "features/workspace/presentation/workspace_layout_actions.h"

#include "features/workspace/presentation/panel_toggle_buttons.h"
#include "features/workspace/presentation/project_layout_preset_menu.h"

#include <QHBoxLayout>

namespace zelk {

WorkspaceLayoutActions::WorkspaceLayoutActions(ProviderContainer& providers, QWidget* parent)
    : QWidget(parent),
      m_providers(providers),
      m_row(new QHBoxLayout(this)),
      m_view(new PanelToggleButtons(providers, this)) {
  setObjectName(QStringLiteral("workspace-layout-actions"));
  m_row->setContentsMargins(0, 0, 0, 0);
  m_row->setSpacing(0);
  m_row->addWidget(m_view);
}

void WorkspaceLayoutActions::setProjectId(std::optional<QString> projectId) {
  if (!projectId) {
    delete m_presets;
    // The pointer is cleared because presetMenu() hands it out and the next call tests it to
    // choose between reusing and creating.
    m_presets = nullptr;
    return;
  }
  if (m_presets != nullptr) {
    m_presets->setProjectId(*projectId);
    return;
  }
  m_presets = new ProjectLayoutPresetMenu(m_providers, *projectId, this);
  m_row->addWidget(m_presets);
}

}  // namespace zelk
