#pragma once
// The three-pane workspace: explorer, centre and inspector side by side.
// Focus commands from the desktop shell's shortcuts move the keyboard focus
// into the named pane.
#include "core/state/provider_core.h"

#include <QWidget>

class QSplitter;

namespace zelk {

class ProviderContainer;

class WorkspaceLayoutShell final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kExplorerWidth = 260;
  static constexpr int kInspectorWidth = 300;

  WorkspaceLayoutShell(ProviderContainer& providers, QWidget* explorer, QWidget* centre, QWidget* inspector,
                       QWidget* parent = nullptr);
  ~WorkspaceLayoutShell() override;

  QWidget* explorer() const { return m_explorer; }
  QWidget* centre() const { return m_centre; }
  QWidget* inspector() const { return m_inspector; }

 private:
  QWidget* m_explorer;
  QWidget* m_centre;
  QWidget* m_inspector;
  ProviderSubscription m_commands;
};

}  // namespace zelk
