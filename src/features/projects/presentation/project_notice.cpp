#include "features/projects/presentation/project_notice.h"

#include "core/diagnostics/error_hooks.h"
#include "design_system/notice_host.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>

namespace zelk {

namespace {

NoticeHost* hostFor(const QWidget* widget) {
  // A widget drawn through a graphics view (the scaled poster) has its own
  // window; its notices belong to the window of the view.
  while (widget != nullptr) {
    if (NoticeHost* host = NoticeHost::of(widget)) return host;
    const QGraphicsProxyWidget* proxy = widget->window()->graphicsProxyWidget();
    if (proxy == nullptr || proxy->scene() == nullptr || proxy->scene()->views().isEmpty()) return nullptr;
    widget = proxy->scene()->views().first();
  }
  return nullptr;
}

}  // namespace

void showProjectNotice(const QWidget* widget, const QString& text) {
  if (NoticeHost* host = hostFor(widget)) host->show(text);
}

void showProjectFailureText(const QWidget* widget, const QString& text) {
  if (NoticeHost* host = hostFor(widget)) host->showFailure(text);
}

void showProjectFailure(const QWidget* widget, const QString& prefix, const std::exception_ptr& error) {
  showProjectFailureText(widget, prefix + userErrorText(error));
}

}  // namespace zelk
