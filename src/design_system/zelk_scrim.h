#pragma once
// Text set over a picture reads through a scrim: a veil of one colour laid
// between the picture and the text, as strong as the pixels under the text
// need and no stronger.
#include <QColor>

class QImage;

namespace zelk {

// The least opacity of a `scrim` veil over `under` (the opaque pixels a text
// is drawn over) at which `ink` reads at `ratio` against every pixel: 0 when
// it already does, 1 when even the bare scrim colour falls short.
double scrimOpacityFor(const QImage& under, const QColor& ink, const QColor& scrim, double ratio);

}  // namespace zelk
