#pragma once
// Switches of costly preview features; they stay off whatever is tapped.
#include "features/cinema/presentation/cinema_preview_screen.h"

namespace zelk {

class PerformancePreviewScreen final : public CinemaPreviewScreen {
  Q_OBJECT

 public:
  explicit PerformancePreviewScreen(ProviderContainer& providers, QWidget* parent = nullptr);

 protected:
  QWidget* buildPage() override;
};

}  // namespace zelk
