#pragma once
// Small pieces the studio module screens (workflow, release, creator,
// marketplace) are put together from, so that they read alike: a page with
// an app bar, scrolling columns, list rows, labels in palette colours and a
// side panel that folds into the list below a breakpoint.
#include "design_system/zelk_text_theme.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <vector>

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
QLabel* titleStyleHeading(const QString& text);

// A rounded panel around `child`: filled with `fill` (none when empty), with a
// 1-wide border-coloured edge when `bordered`.
QWidget* roundedPanel(QWidget* child, PaletteColour fill, bool bordered, int radius = 12, int padding = 12);
// An icon beside a label, in one row.
QWidget* iconLabel(const QString& icon, int iconSize, PaletteColour iconColour, QLabel* label);
// A label in `pixelSize` pixels and `weight`, coloured by a palette role
// (the primary text when none is given).
QLabel* sizedLabel(const QString& text, int pixelSize, int weight = 400, PaletteColour colour = {});
// The same on one line, drawn smaller when the width given is too narrow.
QLabel* fittedLabel(const QString& text, int pixelSize, int weight = 400, PaletteColour colour = {});

// Builds its content for one side of a width breakpoint and builds it again
// only when the width crosses it. The width is that of `measured` (the
// screen, whose margins do not count) or else its own.
class ResponsiveView final : public QWidget {
  Q_OBJECT

 public:
  ResponsiveView(int breakpoint, std::function<QWidget*(bool wide)> build, QWidget* measured = nullptr,
                 QWidget* parent = nullptr);

  bool isWide() const { return m_wide == 1; }
  int breakpoint() const { return m_breakpoint; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void follow(int width);
  void arrange(bool wide);

  QWidget* m_measured;
  int m_breakpoint;
  std::function<QWidget*(bool)> m_build;
  QWidget* m_content = nullptr;
  int m_wide = -1;
};

// Cards in a grid of `columns` equal columns, each as high as its width
// divided by `ratio`, `spacing` apart.
class RatioGrid final : public QWidget {
  Q_OBJECT

 public:
  RatioGrid(int columns, double ratio, int spacing = 16, QWidget* parent = nullptr);

  void addCard(QWidget* card);
  int columns() const { return m_columns; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override { return {400, heightForWidth(400)}; }
  QSize minimumSizeHint() const override { return {0, 0}; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QSize cellFor(int width) const;

  int m_columns;
  double m_ratio;
  int m_spacing;
  std::vector<QWidget*> m_cards;
};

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
