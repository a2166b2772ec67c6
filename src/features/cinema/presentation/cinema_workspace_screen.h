#pragma once
// The shot workspace: project rail, viewport and shot details; its two app-bar
// buttons flip the playing flag and play nothing.
#include "features/cinema/presentation/cinema_preview_screen.h"

namespace zelk {

class CinemaWorkspaceScreen final : public CinemaPreviewScreen {
  Q_OBJECT

 public:
  explicit CinemaWorkspaceScreen(ProviderContainer& providers, QWidget* parent = nullptr);

 protected:
  QWidget* buildPage() override;
};

}  // namespace zelk
