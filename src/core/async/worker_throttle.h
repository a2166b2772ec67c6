#pragma once
// Work of one kind that may take only a few of the shared workers at once
// (decoding photographs: dozens at once would leave no core to the UI
// thread). A job beyond its turns waits in the throttle's own queue and is
// handed to the workers when a turn frees, first come first served, so
// waiting for a turn holds no worker that other work could use.
#include <cstddef>
#include <functional>
#include <memory>

namespace zelk::async {

class WorkerThrottle {
 public:
  // `turns` is asked at every hand-over, so a throttle sized by the
  // worker limit follows a change of it; at least one turn.
  explicit WorkerThrottle(std::function<std::size_t()> turns);

  // Queues `job`; it runs on a worker of the shared lane in its turn.
  void post(std::function<void()> job);

  struct Queue;

 private:
  // Shared with the jobs handed over, which hand over the next in turn.
  std::shared_ptr<Queue> m_queue;
};

}  // namespace zelk::async
