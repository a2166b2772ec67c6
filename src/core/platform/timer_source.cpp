/*
 * Hands out single-shot Qt timers under integer ids. A table maps each id to its pending timer;
 * firing, cancelling and destroying the source all take timers out of play through it.
 */
#include "core/platform/timer_source.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>

namespace zelk {

struct SystemTimerSource::Timers {
  TimerId nextId = 0;
  // The application object may delete its child timers first; QPointer then turns null and a later
  // delete does nothing.
  QHash<TimerId, QPointer<QTimer>> running;
};

SystemTimerSource::SystemTimerSource() : m_timers(std::make_unique<Timers>()) {}

SystemTimerSource::~SystemTimerSource() {
  for (const QPointer<QTimer>& timer : std::as_const(m_timers->running)) delete timer.data();
}

TimerSource::TimerId SystemTimerSource::startSingleShot(std::chrono::milliseconds delay,
                                                        std::function<void()> callback) {
  const TimerId id = ++m_timers->nextId;
  auto* timer = new QTimer(QCoreApplication::instance());
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  Timers* timers = m_timers.get();
  QObject::connect(timer, &QTimer::timeout, timer, [timers, id, timer, callback = std::move(callback)] {
    // The id goes before the callback runs, so a callback that cancels its own id finds nothing
    // and cannot delete the timer still emitting.
    timers->running.remove(id);
    timer->deleteLater();
    callback();
  });
  m_timers->running.insert(id, timer);
  timer->start(delay);
  return id;
}

void SystemTimerSource::cancel(TimerId id) {
  const QPointer<QTimer> timer = m_timers->running.take(id);
  delete timer.data();
}

TimerSource& TimerSource::system() {
  static SystemTimerSource instance;
  return instance;
}

}  // namespace zelk
