#include "core/async/worker_throttle.h"

#include "core/async/worker_pool.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace zelk::async {

struct WorkerThrottle::Queue {
  std::function<std::size_t()> turns;
  std::mutex mutex;
  std::deque<std::function<void()>> waiting;
  std::size_t running = 0;

  std::size_t turnCount() const { return std::max<std::size_t>(1, turns()); }
};

namespace {

using Queue = WorkerThrottle::Queue;

// Hands `job` to the shared workers in a turn it holds; when it ends, the
// turn goes to the job that has waited longest, which joins the end of the
// workers' queue rather than taking the worker on: what was posted there
// meanwhile is not held up by a throttled kind either.
void handOver(std::shared_ptr<Queue> queue, std::function<void()> job) {
  postToWorker([queue, job = std::move(job)]() mutable {
    job();
    job = nullptr;
    std::function<void()> next;
    {
      const std::lock_guard lock(queue->mutex);
      if (!queue->waiting.empty() && queue->running <= queue->turnCount()) {
        next = std::move(queue->waiting.front());
        queue->waiting.pop_front();
      } else {
        --queue->running;
      }
    }
    if (next) handOver(queue, std::move(next));
  });
}

}  // namespace

WorkerThrottle::WorkerThrottle(std::function<std::size_t()> turns) : m_queue(std::make_shared<Queue>()) {
  m_queue->turns = std::move(turns);
}

void WorkerThrottle::post(std::function<void()> job) {
  {
    const std::lock_guard lock(m_queue->mutex);
    if (m_queue->running >= m_queue->turnCount()) {
      m_queue->waiting.push_back(std::move(job));
      return;
    }
    ++m_queue->running;
  }
  handOver(m_queue, std::move(job));
}

}  // namespace zelk::async
