#pragma once
// The three-pane workspace: explorer | centre | inspector, drawn from the
// app's panel layout. An expanded side panel has a drag handle and a
// collapse button; a collapsed one leaves a labelled strip, and tapping the
// strip shows that panel over the centre (a peek) without changing the
// layout. Focus commands from the desktop shell's shortcuts move the
// keyboard focus into a pane, unless something lies over the shell.
#include "core/state/provider_core.h"
#include "features/workspace/application/layout_shell_commands.h"
#include "features/workspace_contract/domain/panel_layout.h"

#include <QWidget>

#include <optional>

namespace zelk {

class CollapsiblePanel;
class PeekPanel;
class ProviderContainer;
class ResizablePanel;

class WorkspaceLayoutShell final : public QWidget {
  Q_OBJECT

 public:
  enum class Side { left, right };

  static constexpr int kStripWidth = 28;
  static constexpr int kPeekMaxWidth = 600;
  static constexpr double kBarrierOpacity = 0.18;
  static inline const QString kExplorerLabel = QStringLiteral("EXPLORER");
  static inline const QString kInspectorLabel = QStringLiteral("INSPECTOR");

  WorkspaceLayoutShell(ProviderContainer& providers, QWidget* explorer, QWidget* centre, QWidget* inspector,
                       QWidget* parent = nullptr);
  ~WorkspaceLayoutShell() override;

  QWidget* explorer() const { return m_explorer; }
  QWidget* centre() const { return m_centre; }
  QWidget* inspector() const { return m_inspector; }
  // The side whose peek is shown, if any.
  std::optional<Side> peekSide() const;
  PeekPanel* peek() const { return m_peek; }

  // A side panel's width as drawn: a stored width that is not a number, is
  // below the minimum or leaves the centre less than the minimum is drawn
  // within bounds; the layout keeps the stored value.
  static double drawnWidth(double stored, double available, double otherFootprint);
  // The width of a peek of a panel `stored` wide in a shell `available` wide.
  static double peekWidth(double stored, double available);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setRememberedPeek(std::optional<Side> side);
  void tapStrip(Side side);
  void pin(Side side);
  void rebuild();
  void place();
  void closePeek();
  void handle(LayoutShellCommandKind kind);
  void focusPane(QWidget* node, bool afterNextFrame);
  bool isTopmost() const;

  ProviderContainer& m_providers;
  QWidget* m_explorer;
  QWidget* m_centre;
  QWidget* m_inspector;
  QWidget* m_explorerNode;
  QWidget* m_centreNode;
  QWidget* m_inspectorNode;
  ResizablePanel* m_leftPanel;
  ResizablePanel* m_rightPanel;
  CollapsiblePanel* m_leftStrip;
  CollapsiblePanel* m_rightStrip;
  QWidget* m_barrier;
  PeekPanel* m_peek = nullptr;
  std::optional<Side> m_peekShownFor;
  std::optional<Side> m_rememberedPeek;
  PanelLayout m_layout;
  ProviderSubscription m_layoutChanges;
  ProviderSubscription m_commands;
};

}  // namespace zelk
