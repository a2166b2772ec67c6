#include "design_system/zelk_plain_text.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTextDocument>
#include <QToolTip>

namespace zelk {

namespace {

// The tooltip an event asks for: an item's own, in an item view, else the
// widget's.
QString toolTipAt(QWidget* widget, const QPoint& at) {
  if (auto* view = qobject_cast<QAbstractItemView*>(widget->parentWidget()); view && view->viewport() == widget) {
    return view->indexAt(at).data(Qt::ToolTipRole).toString();
  }
  return widget->toolTip();
}

}  // namespace

void ZelkPlainText::install() {
  static ZelkPlainText* filter = nullptr;
  if (filter != nullptr) return;
  filter = new ZelkPlainText(qApp);
  qApp->installEventFilter(filter);
  for (QWidget* widget : QApplication::allWidgets()) {
    if (auto* label = qobject_cast<QLabel*>(widget)) settle(label);
  }
}

void ZelkPlainText::settle(QLabel* label) {
  // Qt's own tooltip label shows what the tooltip event below escaped.
  if (label->windowType() == Qt::ToolTip) return;
  if (label->textFormat() == Qt::AutoText) label->setTextFormat(Qt::PlainText);
}

bool ZelkPlainText::eventFilter(QObject* watched, QEvent* event) {
  if (!watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (event->type() == QEvent::Polish) {
    if (auto* label = qobject_cast<QLabel*>(widget)) settle(label);
    return false;
  }
  if (event->type() != QEvent::ToolTip) return false;
  const auto* help = static_cast<QHelpEvent*>(event);
  const QString text = toolTipAt(widget, help->pos());
  // Nothing here: the widget's parent gets the event, as in Qt.
  if (text.isEmpty()) return false;
  QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal), widget, QRect(),
                     widget->toolTipDuration());
  return true;
}

}  // namespace zelk
