#pragma once
// The animatic's metrics as label and value rows.
#include "features/cinema/presentation/cinema_preview_screen.h"

namespace zelk {

class AnimaticPreviewScreen final : public CinemaPreviewScreen {
  Q_OBJECT

 public:
  explicit AnimaticPreviewScreen(ProviderContainer& providers, QWidget* parent = nullptr);

 protected:
  QWidget* buildPage() override;
};

}  // namespace zelk
