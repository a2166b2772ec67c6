#pragma once
// What an SVG document's rendering draws, judged before it is drawn: a few
// <use> elements of <use> elements multiply a small document into billions
// of shapes, which no memory bound stops in time.
#include <QByteArray>

namespace zelk::pictures {

// Whether drawing `document` stays within kMaxSvgDrawnElements.
bool drawsWithinBounds(const QByteArray& document);

}  // namespace zelk::pictures
