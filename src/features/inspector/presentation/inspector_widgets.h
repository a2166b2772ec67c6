#pragma once
// Small views the inspector column is built from.
#include "design_system/zelk_palette.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QHBoxLayout;
class QMouseEvent;
class QPainter;

namespace zelk {

struct InspectorAssetCount;
class ThemedLabel;

using PaletteColor = std::function<QColor(const ZelkPalette&)>;

// A label at a pixel size and weight in a palette colour.
ThemedLabel* inspectorText(const QString& text, int pixelSize, PaletteColor color, int weight = 400);

// A label in a column `labelWidth` wide (muted) beside its value, both
// top-aligned, the value wrapping; `margins` around the row.
QWidget* inspectorPropertyRow(const QString& label, const QString& value, int labelWidth, int pixelSize,
                              PaletteColor valueColor, const QMargins& margins);

// Text wrapped to the width and cut after `maxLines` lines with "…".
class ClampedText final : public QWidget {
  Q_OBJECT

 public:
  ClampedText(const QString& text, int pixelSize, double lineHeight, int maxLines, PaletteColor color,
              QWidget* parent = nullptr);

  const QString& text() const { return m_text; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  // The lines drawn at `width`, the last one cut when the text is longer.
  QStringList linesAt(int width) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont textFont() const;
  int lineStep() const;

  QString m_text;
  int m_pixelSize;
  double m_lineHeight;
  int m_maxLines;
  PaletteColor m_color;
};

// Linked-asset tiles, four to a row: tile width (width − 15) / 4, height
// width / 0.92, 5 pixels apart.
class InspectorAssetGrid final : public QWidget {
  Q_OBJECT

 public:
  explicit InspectorAssetGrid(std::vector<InspectorAssetCount> counts, QWidget* parent = nullptr);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override { return {256, heightForWidth(256)}; }
  static QSizeF tileSize(double width);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<InspectorAssetCount> m_counts;
};

// A rounded box with a one-pixel edge, drawn inside `box`.
void paintInspectorBox(QPainter& painter, const QRectF& box, const QColor& edge, const QBrush& fill, double radius);

// A dense row of a section's list: a leading icon, two lines of text and a
// delete button; a press on the row runs `onTap`.
class InspectorListRow final : public QWidget {
  Q_OBJECT

 public:
  struct Line {
    QString text;
    int pixelSize;
    PaletteColor color;
    QString objectName;
  };
  InspectorListRow(const QString& icon, Line first, Line second, const QString& deleteName,
                   const QString& deleteTooltip, std::function<void()> onTap, std::function<void()> onDelete,
                   QWidget* parent = nullptr);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> m_onTap;
};

// Gives `button` an icon of the line set in a palette colour, repainted when
// the theme changes.
void setInspectorButtonIcon(QAbstractButton* button, const QString& icon, int size, PaletteColor color);


// A one-pixel line in the border colour.
QWidget* inspectorLine(QWidget* parent = nullptr);

QColor accentColor(const ZelkPalette& palette);
QColor errorColor(const ZelkPalette& palette);

}  // namespace zelk
