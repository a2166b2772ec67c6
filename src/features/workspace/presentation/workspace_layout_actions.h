#pragma once
// The layout row of the desktop top bar in the workspace: the "View" menu
// and, while a project is open, that project's preset menu. The desktop
// shell keeps one row for its life and hands it to each new bar, so the
// preset menu keeps its active preset across rebuilds of the bar.
#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;

namespace zelk {

class PanelToggleButtons;
class ProjectLayoutPresetMenu;
class ProviderContainer;

class WorkspaceLayoutActions final : public QWidget {
  Q_OBJECT

 public:
  explicit WorkspaceLayoutActions(ProviderContainer& providers, QWidget* parent = nullptr);

  void setProjectId(std::optional<QString> projectId);
  PanelToggleButtons* viewMenu() const { return m_view; }
  // None without a project.
  ProjectLayoutPresetMenu* presetMenu() const { return m_presets; }

 private:
  ProviderContainer& m_providers;
  QHBoxLayout* m_row;
  PanelToggleButtons* m_view;
  ProjectLayoutPresetMenu* m_presets = nullptr;
};

}  // namespace zelk
