#pragma once
// Small pieces the studio module screens (workflow, release, creator,
// marketplace) are put together from, so that they read alike: a page with
// an app bar, scrolling columns, list rows, labels in palette colours and a
// side panel that folds into the list below a breakpoint.
#include "design_system/zelk_text_theme.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zelk {

struct ZelkPalette;

using PaletteColour = std::function<QColor(const ZelkPalette&)>;

// A label in a text style whose colour is a palette role, kept on theme
// changes.
QLabel* paletteLabel(const QString& text, ZelkTextRole role, PaletteColour colour, QWidget* parent = nullptr);
// A label in a text style and the style's own colour.
QLabel* styledLabel(const QString& text, ZelkTextRole role, QWidget* parent = nullptr);
// Paints `widget`'s background in a palette role, kept on theme changes;
// with `bottomDivider` a 1-wide divider line runs along its foot.
void setPaletteBackground(QWidget* widget, PaletteColour colour, bool bottomDivider = false);
// Makes `label` bold or semi-bold (`weight`) on top of its text style.
void emphasise(QLabel* label, int weight = 700);

// A page of a module: an app bar with `title` over `body`. `action`, when
// given, sits at the end of the app bar.
QWidget* modulePage(const QString& title, QWidget* body, QWidget* action = nullptr, QWidget* page = nullptr);
// A scrolling area whose content is a column aligned to the top; the column's
// layout is returned through `column`.
QScrollArea* scrollingColumn(QVBoxLayout** column, int margin = 16, int spacing = 12);
// A text centred in the space it is given.
QWidget* centredText(const QString& text, PaletteColour colour = {}, QWidget* parent = nullptr);

// A list row: an icon, a title with an optional subtitle, and an optional
// widget at the end.
QWidget* listRow(const QString& icon, PaletteColour iconColour, const QString& title, const QString& subtitle = {},
                 QWidget* trailing = nullptr);
// `child` in a surface-coloured card.
QWidget* surfaceCard(QWidget* child, int padding = 12);
// A plain chip: rounded, bordered, with an optional leading icon.
QWidget* chip(const QString& label, const QString& icon = {});
// A section heading in the title style.
QLabel* heading(const QString& text);

// Shows `side` in a fixed-width panel beside `main` when at least
// `breakpoint` wide; below it, one scrolling list of `narrowList`'s content.
// The arrangement is rebuilt only when the side of the breakpoint changes.
class SidePanelLayout final : public QWidget {
  Q_OBJECT

 public:
  struct Parts {
    int breakpoint = 900;
    int sideWidth = 200;
    // The panel's content.
    std::function<QWidget*()> side;
    // What fills the rest when wide.
    std::function<QWidget*()> main;
    // The whole page when narrow: the items of one scrolling list, in order.
    std::function<void(QVBoxLayout*)> narrowList;
  };

  explicit SidePanelLayout(Parts parts, QWidget* parent = nullptr);

  // Whether the side panel is shown.
  bool isWide() const { return m_wide == 1; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange(bool wide);

  Parts m_parts;
  QWidget* m_content = nullptr;
  int m_wide = -1;
};

}  // namespace zelk
