#pragma once
// Shots per status under a fixed total.
#include "features/cinema/presentation/cinema_preview_screen.h"

namespace zelk {

class ShotStatusDashboardScreen final : public CinemaPreviewScreen {
  Q_OBJECT

 public:
  explicit ShotStatusDashboardScreen(ProviderContainer& providers, QWidget* parent = nullptr);

 protected:
  QWidget* buildPage() override;
};

}  // namespace zelk
