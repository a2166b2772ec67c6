#pragma once
// The continuity categories, every one shown as passed.
#include "features/cinema/presentation/cinema_preview_screen.h"

namespace zelk {

class CinematicContinuityCheckerScreen final : public CinemaPreviewScreen {
  Q_OBJECT

 public:
  explicit CinematicContinuityCheckerScreen(ProviderContainer& providers, QWidget* parent = nullptr);

 protected:
  QWidget* buildPage() override;
};

}  // namespace zelk
