#pragma once
// A graphics view that shows one live widget through a proxy: no frame, no
// scroll bars, smooth scaling, the scene at the view's top-left corner. The
// widget stays live (clicks, hover, tooltips, editing land where it is
// drawn) and its text is drawn at the scale shown, so it stays sharp.
#include <QBrush>

class QGraphicsProxyWidget;
class QGraphicsView;
class QWidget;

namespace zelk {

// Sets `view` up and puts `content` in its new scene; `background` fills
// the view around the content (Qt::NoBrush lets the page show through).
QGraphicsProxyWidget* stageInView(QGraphicsView* view, QWidget* content, const QBrush& background);

}  // namespace zelk
