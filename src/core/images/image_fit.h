#pragma once

class QImage;
class QPainter;
class QRect;

namespace zelk {

// Cover fills the box and crops what overhangs; contain shows the whole
// image inside the box.
enum class ImageFit { cover, contain };

// Draws the part of `image` that covers `target`, centred; nothing is drawn
// outside `target`, so no clip is needed.
void drawCoveringPart(QPainter& painter, const QRect& target, const QImage& image);

}  // namespace zelk
