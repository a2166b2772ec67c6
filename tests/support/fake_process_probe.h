/*
 * Answers process queries from a set of live ids and a separate map of start times, both filled by
 * the test. An id can be alive without a known start time, and only the start query can be made to
 * fail.
 */
#pragma once
#include "core/errors.h"
#include "core/platform/process_probe.h"

#include <map>
#include <set>

namespace zelk::testing {

// Processes that exist only in the test: alive ids, their start times, and
// probes that fail as a broken child process would.
class FakeProcessProbe final : public ProcessProbe {
 public:
  void setAlive(std::int64_t processId, std::optional<std::int64_t> startMs = std::nullopt) {
    m_alive.insert(processId);
    // Without a start time, one set earlier for this id is kept.
    if (startMs) m_startMs[processId] = *startMs;
  }
  void setDead(std::int64_t processId) {
    m_alive.erase(processId);
    // Forgotten too, so an id brought back to life does not inherit the old start.
    m_startMs.erase(processId);
  }
  void failStartProbe(bool fail) { m_failStart = fail; }
  int aliveQueries() const { return m_aliveQueries; }

  QCoro::Task<bool> isAlive(std::int64_t processId) const override {
    ++m_aliveQueries;
    co_return m_alive.count(processId) > 0;
  }
  QCoro::Task<std::optional<std::int64_t>> startTimeMs(std::int64_t processId) const override {
    // Thrown inside the coroutine, so it reaches whoever awaits the task.
    if (m_failStart) throw StateError(QStringLiteral("start probe failed"));
    const auto it = m_startMs.find(processId);
    co_return it == m_startMs.end() ? std::nullopt : std::optional<std::int64_t>(it->second);
  }

 private:
  std::set<std::int64_t> m_alive;
  std::map<std::int64_t, std::int64_t> m_startMs;
  bool m_failStart = false;
  mutable int m_aliveQueries = 0;
};

}  // namespace zelk::testing
