#pragma once
// How long the UI thread was held, from the ticks of a 5 ms timer on it.
// A gap between two ticks is counted less the time the thread stood ready to
// run while other programs had the processors (the kernel's run delay of the
// thread): on a loaded machine a waiting UI thread is not taken for a held
// one, while work or a blocking call on it still counts in full.
#include <QElapsedTimer>
#include <QTimer>

#include <QtGlobal>

#include <utility>

namespace zelk::bench {

class UiHoldProbe {
 public:
  // Starts ticking on the calling thread, which runs the event loop.
  UiHoldProbe();

  // The longest hold and the longest plain gap so far, the time since the
  // last tick included.
  double longestHoldMs() const;
  double longestGapMs() const;

 private:
  void tick();
  // The gap and the hold since the last tick, in milliseconds.
  std::pair<double, double> sinceLastTick() const;

  QTimer m_ticks;
  QElapsedTimer m_sinceTick;
  qint64 m_runDelayAtTick = 0;
  double m_longestHold = 0;
  double m_longestGap = 0;
};

}  // namespace zelk::bench
