#pragma once
// A request to stop, raised on the UI thread and asked by work on a worker
// between two of its slices. Copies share one flag.
#include <atomic>
#include <memory>

namespace zelk::async {

class StopFlag {
 public:
  void raise() const { m_raised->store(true, std::memory_order_relaxed); }
  bool raised() const { return m_raised->load(std::memory_order_relaxed); }

 private:
  std::shared_ptr<std::atomic<bool>> m_raised = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace zelk::async
