/*
 * Keeps at most one current notice and one single-shot timer that dismisses it. Both show calls go
 * through dismiss() first, so an old notice and its timeout never affect the new one.
 */
#include "design_system/notice_host.h"

#include "design_system/zelk_notice.h"

#include <QTimer>
#include <QWidget>

namespace zelk {

NoticeHost::NoticeHost(QWidget* host) : QObject(host), m_host(host), m_timer(new QTimer(this)) {
  setObjectName(QStringLiteral("notice-host"));
  m_timer->setSingleShot(true);
  connect(m_timer, &QTimer::timeout, this, &NoticeHost::dismiss);
}

NoticeHost* NoticeHost::of(const QWidget* widget) {
  // Climbs from the widget itself through its parents, looking only at direct children, so the
  // nearest host wins.
  for (const QWidget* at = widget; at != nullptr; at = at->parentWidget()) {
    if (auto* host = at->findChild<NoticeHost*>(QString(), Qt::FindDirectChildrenOnly)) return host;
  }
  return nullptr;
}

void NoticeHost::show(const QString& text, std::optional<std::chrono::milliseconds> duration) {
  dismiss();
  m_current = new ZelkNotice(text, m_host);
  m_current->show();
  m_current->raise();
  m_timer->start(duration.value_or(kDefaultDuration));
}

void NoticeHost::showFailure(const QString& text, std::optional<std::chrono::milliseconds> duration) {
  show(text, duration);
  // show() has just created m_current, so it is set here.
  m_current->setFailure(true);
}

void NoticeHost::dismiss() {
  m_timer->stop();
  if (m_current) {
    m_current->hide();
    // Hidden at once but deleted from the event loop, so events still being delivered to the
    // notice stay valid.
    m_current->deleteLater();
  }
  m_current = nullptr;
}

}  // namespace zelk
