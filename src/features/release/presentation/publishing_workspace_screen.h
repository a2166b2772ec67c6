/*
 * The publishing workspace page, which keeps a pointer to its body layout.
 */
#pragma once
#include "features/release/presentation/release_screen.h"

namespace zelk {

class SidePanelLayout;

class PublishingWorkspaceScreen final : public ReleaseScreen {
  Q_OBJECT

 public:
  // Both values reach SidePanelLayout when the constructor makes the body.
  static constexpr int kBreakpoint = 900;
  static constexpr int kSidePanelWidth = 200;

  explicit PublishingWorkspaceScreen(ProviderContainer& providers, QWidget* parent = nullptr);
  SidePanelLayout* body() const { return m_body; }

 private:
  SidePanelLayout* m_body;
};

}  // namespace zelk
