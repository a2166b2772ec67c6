#pragma once
// The account centre's shared text styles, and the label and icon views its
// cards build from: both take their colour from a palette role, so they
// follow the theme.
#include "design_system/zelk_palette.h"
#include "design_system/zelk_text_theme.h"

#include <QLabel>

#include <functional>

namespace zelk::account {

using PaletteRole = QColor ZelkPalette::*;
// A colour the palette gives by a rule rather than a role.
using PaletteTone = std::function<QColor(const ZelkPalette&)>;

ZelkTextStyle captionStyle();       // 11 regular
ZelkTextStyle bodyStyle();          // 13 regular, line height 1.45
ZelkTextStyle pageTitleStyle();     // 20 bold, line height 1.2
ZelkTextStyle sectionTitleStyle();  // 12 semi-bold
ZelkTextStyle metricStyle();        // 18 semi-bold

class AccountLabel final : public QLabel {
  Q_OBJECT

 public:
  enum class Lines { one, wrap };

  // `Lines::one` cuts the text with "…" where it does not fit.
  AccountLabel(const QString& text, const ZelkTextStyle& style, PaletteRole color, Lines lines = Lines::one,
               QWidget* parent = nullptr);
  AccountLabel(const QString& text, const ZelkTextStyle& style, PaletteTone color, Lines lines = Lines::one,
               QWidget* parent = nullptr);

  const QString& fullText() const { return m_text; }
  void setFullText(const QString& text);
  void setColorRole(PaletteRole color);
  QColor color() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyColor();
  void applyText();

  QString m_text;
  PaletteTone m_color;
  Lines m_lines;
};

// A ZelkIcons glyph drawn in a palette role's colour.
class AccountIcon final : public QWidget {
  Q_OBJECT

 public:
  AccountIcon(const QString& name, int size, PaletteRole color, QWidget* parent = nullptr);
  const QString& name() const { return m_name; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_name;
  int m_size;
  PaletteRole m_color;
};

// A view that assistive technology sees as one image named by its
// accessible name, none of its children: a chart with its message, a mark.
class AccessibleImage final : public QWidget {
  Q_OBJECT

 public:
  explicit AccessibleImage(QWidget* parent = nullptr);
};

}  // namespace zelk::account
