#pragma once
// A filter chip for one accent: a swatch split into the accent of its light
// (upper half) and dark (lower half) palette, the accent's name, and a check
// mark on the swatch while it is the current accent.
#include "design_system/zelk_theme_accent.h"

#include <QAbstractButton>

namespace zelk {

class AccentChoice final : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kSwatchSize = 20;
  static constexpr int kCheckSize = 16;
  static constexpr int kHeight = 36;

  AccentChoice(ZelkThemeAccent accent, bool selected, QWidget* parent = nullptr);

  ZelkThemeAccent accent() const { return m_accent; }
  bool isSelected() const { return m_selected; }
  void setSelected(bool selected);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ZelkThemeAccent m_accent;
  bool m_selected;
};

}  // namespace zelk
