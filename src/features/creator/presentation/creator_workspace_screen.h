#pragma once
// The nine sections of the creator workspace as cards; the chosen one is
// highlighted and stays chosen for the whole run.
#include "features/creator/domain/creator_workspace_section.h"

#include <QWidget>

namespace zelk {

class ProviderContainer;
class ProviderWatcher;

class CreatorWorkspaceScreen final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBreakpoint = 700;

  // The container must outlive the screen.
  explicit CreatorWorkspaceScreen(ProviderContainer& providers, QWidget* parent = nullptr);

  CreatorWorkspaceSection shownSection() const { return m_section; }

 private:
  void refresh();

  ProviderWatcher* m_watcher;
  CreatorWorkspaceSection m_section = CreatorWorkspaceSection::myProjects;
};

}  // namespace zelk
