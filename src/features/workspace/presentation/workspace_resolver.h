#pragma once
// The body of the centre pane while a project is open: the screen for the
// selection, the workspace intent and the active section (see
// resolveWorkspaceScreen), rebuilt only when what it shows changes.
#include "features/workspace/presentation/workspace_screens.h"
#include "features/workspace/domain/workspace_resolution.h"

#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace zelk {

class ProviderContainer;
class ProviderWatcher;

class WorkspaceResolver final : public QWidget {
  Q_OBJECT

 public:
  WorkspaceResolver(ProviderContainer& providers, WorkspaceScreens screens, QString section,
                    std::function<void(QString)> selectSection, QWidget* parent = nullptr);

  void setSection(const QString& section);

  const std::optional<WorkspaceResolution>& shown() const { return m_shown; }
  QWidget* body() const { return m_body; }

 private:
  void refresh();
  QWidget* build(const WorkspaceResolution& shown);

  ProviderWatcher* m_watcher;
  WorkspaceScreens m_screens;
  QString m_section;
  std::function<void(QString)> m_selectSection;
  QVBoxLayout* m_layout;
  std::optional<WorkspaceResolution> m_shown;
  QWidget* m_body = nullptr;
};

}  // namespace zelk
