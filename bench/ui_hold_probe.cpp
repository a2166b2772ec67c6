/*
 * Each timer tick closes one stretch of the event loop, folds its gap and hold into the running
 * maxima, then resets the clock and the run-delay baseline together for the next stretch.
 */
#include "ui_hold_probe.h"

#include <QFile>

#include <algorithm>

namespace zelk::bench {

namespace {

// Nanoseconds the calling thread has waited, runnable, for a processor; 0
// where the kernel does not say.
qint64 runDelayNanoseconds() {
  QFile stats(QStringLiteral("/proc/thread-self/schedstat"));
  // With 0 from both readings nothing is subtracted, so the hold equals the whole gap.
  if (!stats.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = stats.readAll().simplified().split(' ');
  return fields.size() >= 2 ? fields[1].toLongLong() : 0;
}

}  // namespace

UiHoldProbe::UiHoldProbe() {
  m_ticks.setTimerType(Qt::PreciseTimer);
  QObject::connect(&m_ticks, &QTimer::timeout, [this] { tick(); });
  m_runDelayAtTick = runDelayNanoseconds();
  m_sinceTick.start();
  m_ticks.start(5);
}

std::pair<double, double> UiHoldProbe::sinceLastTick() const {
  const double gap = static_cast<double>(m_sinceTick.nsecsElapsed()) / 1e6;
  const double waited = static_cast<double>(runDelayNanoseconds() - m_runDelayAtTick) / 1e6;
  // A 60 ms gap with 45 ms waited gives a 15 ms hold; the two are sampled at slightly different
  // moments, so the difference is kept from going negative.
  return {gap, std::max(0.0, gap - waited)};
}

void UiHoldProbe::tick() {
  // Measured before the baselines below are reset, or the stretch would read as nearly zero.
  const auto [gap, hold] = sinceLastTick();
  m_longestGap = std::max(m_longestGap, gap);
  m_longestHold = std::max(m_longestHold, hold);
  m_runDelayAtTick = runDelayNanoseconds();
  m_sinceTick.restart();
}

double UiHoldProbe::longestHoldMs() const { return std::max(m_longestHold, sinceLastTick().second); }

double UiHoldProbe::longestGapMs() const { return std::max(m_longestGap, sinceLastTick().first); }

}  // namespace zelk::bench
