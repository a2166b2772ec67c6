#pragma once
// Texts spoken to assistive technology without moving the focus. Qt has no
// announcement call of its own, so a screen raises an alert on one of its
// widgets; tests record the texts instead.
#include <QPointer>
#include <QString>
#include <QWidget>

namespace zelk {

class Announcer {
 public:
  virtual ~Announcer() = default;
  virtual void announce(const QString& text) = 0;
};

// Announces as an alert event on `widget`, whose description carries the text.
class WidgetAnnouncer final : public Announcer {
 public:
  explicit WidgetAnnouncer(QWidget* widget) : m_widget(widget) {}
  void announce(const QString& text) override;

 private:
  QPointer<QWidget> m_widget;
};

}  // namespace zelk
