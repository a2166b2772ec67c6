#include "core/async/worker_throttle.h"

#include "core/async/worker_pool.h"

#include <algorithm>
#include <semaphore>

namespace zelk::async {

struct WorkerThrottle::Queue {
  std::function<std::size_t()> turns;
  std::counting_semaphore<> gate{0};
};

WorkerThrottle::WorkerThrottle(std::function<std::size_t()> turns) : m_queue(std::make_shared<Queue>()) {
  m_queue->turns = std::move(turns);
  m_queue->gate.release(static_cast<std::ptrdiff_t>(std::max<std::size_t>(1, m_queue->turns())));
}

void WorkerThrottle::post(std::function<void()> job) {
  postToWorker([queue = m_queue, job = std::move(job)] {
    queue->gate.acquire();
    job();
    queue->gate.release();
  });
}

}  // namespace zelk::async
