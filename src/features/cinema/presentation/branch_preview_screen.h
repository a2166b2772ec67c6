#pragma once
// The impact of two story choices, one card each.
#include "features/cinema/presentation/cinema_preview_screen.h"

namespace zelk {

class BranchPreviewScreen final : public CinemaPreviewScreen {
  Q_OBJECT

 public:
  explicit BranchPreviewScreen(ProviderContainer& providers, QWidget* parent = nullptr);

 protected:
  QWidget* buildPage() override;
};

}  // namespace zelk
