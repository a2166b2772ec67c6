#pragma once
#include "core/platform/timer_source.h"

#include <cstdint>
#include <map>
#include <utility>

namespace zelk::testing {

// Timers that fire only when a test moves time forward.
class FakeTimerSource final : public TimerSource {
 public:
  TimerId startSingleShot(std::chrono::milliseconds delay, std::function<void()> callback) override {
    const TimerId id = ++m_nextId;
    m_pending.emplace(std::make_pair(m_now + delay.count(), id), std::move(callback));
    return id;
  }

  void cancel(TimerId id) override {
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
      if (it->first.second == id) {
        m_pending.erase(it);
        return;
      }
    }
  }

  // Fires, in due order, every timer that falls due within `duration`,
  // including timers started by those callbacks.
  void advance(std::chrono::milliseconds duration) {
    const std::int64_t end = m_now + duration.count();
    while (!m_pending.empty() && m_pending.begin()->first.first <= end) {
      auto next = m_pending.begin();
      m_now = next->first.first;
      auto callback = std::move(next->second);
      m_pending.erase(next);
      callback();
    }
    m_now = end;
  }

  std::int64_t nowMilliseconds() const { return m_now; }
  std::size_t pendingCount() const { return m_pending.size(); }

 private:
  std::int64_t m_now = 0;
  TimerId m_nextId = 0;
  std::map<std::pair<std::int64_t, TimerId>, std::function<void()>> m_pending;
};

}  // namespace zelk::testing
