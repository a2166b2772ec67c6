#pragma once
// Pictures of widgets for the ui tests.
#include <QColor>
#include <QImage>
#include <QString>

class QWidget;

namespace zelk::testing {

// The widget painted at `scale` (1 = 100 %, 2 = 200 %).
QImage renderWidget(QWidget* widget, qreal scale = 1.0);
// The colour of a logical pixel of an image rendered at `scale`.
QColor pixelAt(const QImage& image, int x, int y, qreal scale = 1.0);
// Whether two colours differ by at most `tolerance` per channel.
bool near(const QColor& a, const QColor& b, int tolerance = 3);
// Where the gallery pictures go; the folder stays after the run.
QString galleryFolder();

}  // namespace zelk::testing
