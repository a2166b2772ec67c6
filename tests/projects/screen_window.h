#pragma once
// A window with a notice host around the screen under test, and the event
// loop run until something holds.
#include "design_system/notice_host.h"
#include "support/async/wait_until.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

namespace zelk::testing {

class ScreenWindow {
 public:
  explicit ScreenWindow(QSize size = QSize(1280, 720)) : m_notices(new NoticeHost(&window)) {
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.resize(size);
  }

  template <class Screen>
  Screen* show(Screen* screen) {
    window.layout()->addWidget(screen);
    window.show();
    QCoreApplication::processEvents();
    return screen;
  }

  // The text of the notice on screen, empty when there is none.
  QString notice() const {
    ZelkNotice* current = m_notices->current();
    if (current == nullptr) return {};
    const auto* text = current->findChild<QLabel*>(QStringLiteral("zelk-notice-text"));
    return text != nullptr ? text->text() : QString();
  }
  // The colour the notice on screen is written in.
  QColor noticeColour() const {
    ZelkNotice* current = m_notices->current();
    auto* text = current != nullptr ? current->findChild<QLabel*>(QStringLiteral("zelk-notice-text")) : nullptr;
    if (text == nullptr) return {};
    text->ensurePolished();
    return text->palette().color(text->foregroundRole());
  }

  QWidget window;

 private:
  NoticeHost* m_notices;
};

}  // namespace zelk::testing
