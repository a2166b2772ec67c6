#pragma once
// The five preview modes as choice chips over a box naming the chosen one.
// The choice lives in the screen, above the page, so a flip of the playing
// flag keeps it; it starts at the first mode on every visit.
#include "features/cinema/presentation/cinema_preview_screen.h"

namespace zelk {

class PreviewModesScreen final : public CinemaPreviewScreen {
  Q_OBJECT

 public:
  explicit PreviewModesScreen(ProviderContainer& providers, QWidget* parent = nullptr);
  int selectedMode() const { return m_selected; }

 protected:
  QWidget* buildPage() override;

 private:
  int m_selected = 0;
};

}  // namespace zelk
