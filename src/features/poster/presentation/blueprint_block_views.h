#pragma once
// The drawn pieces a blueprint poster's blocks are made of: rules, axis
// pieces, event marks, tap cells, a hierarchy's tiers and an aspect box.
#include "features/poster/presentation/poster_panel.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <vector>

namespace zelk {

class PosterImageSlot;

// A thin line in the middle of its box.
class BlueprintRule final : public QWidget {
 public:
  BlueprintRule(Qt::Orientation orientation, double thickness, QColor colour, int extent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Qt::Orientation m_orientation;
  double m_thickness;
  QColor m_colour;
};

// An axis piece: a line through a ring or dot in the middle.
class BlueprintAxisPiece final : public QWidget {
 public:
  BlueprintAxisPiece(double lineWidth, double diameter, QColor fill);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double m_line;
  double m_diameter;
  QColor m_fill;
};

// The mark of one event kind (set by index); a click runs onTap.
class BlueprintEventMark final : public QWidget {
 public:
  explicit BlueprintEventMark(int size);
  void setKind(int kind);
  std::function<void()> onTap;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The press is accepted so that the release comes here, also through the
  // canvas's graphics proxy.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int m_kind = 0;
};

// A cell that reacts to a click (choice options, scale cells).
class BlueprintTapCell final : public PosterCell {
 public:
  explicit BlueprintTapCell(double radius = 0);
  std::function<void()> onTap;

 protected:
  // The press is accepted so that the release comes here, also through the
  // canvas's graphics proxy.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// Lays the tiers of a hierarchy out for the width it is given.
class BlueprintHierarchyView final : public QWidget {
 public:
  explicit BlueprintHierarchyView(std::vector<std::vector<PosterImageSlot*>> tiers);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class LinkView;

  std::vector<std::vector<PosterImageSlot*>> m_tiers;
  std::vector<LinkView*> m_links;
};

// Keeps a child at an aspect ratio (width over height) of the height given.
class BlueprintAspectBox final : public QWidget {
 public:
  BlueprintAspectBox(QWidget* child, double aspect);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* m_child;
  double m_aspect;
};

}  // namespace zelk
