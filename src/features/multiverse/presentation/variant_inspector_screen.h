#pragma once
// A character's base form beside one of its universe variants. The chosen
// character is shown nowhere else; a chosen variant changes the variant
// panel only. The choices live only in the screen.
#include "shared/widgets/preview/preview_screen.h"

namespace zelk {

class VariantInspectorScreen final : public PreviewScreen {
  Q_OBJECT

 public:
  explicit VariantInspectorScreen(QWidget* parent = nullptr);

 protected:
  QWidget* buildPage() override;

 private:
  QString m_character;
  QString m_variant;
};

}  // namespace zelk
