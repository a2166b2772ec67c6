#pragma once
#include <QColor>

class QPainter;
class QRectF;

namespace zelk {

// Strokes the edge of a rounded box `width` wide just inside `box`: the
// stroke is centred on its path, so the path is pulled in by half the width
// and its corners shrink with it to stay parallel to the box's own.
void paintInnerEdge(QPainter& painter, const QRectF& box, double radius, const QColor& color, double width);

}  // namespace zelk
