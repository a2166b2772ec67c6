#pragma once
// Jobs that take a worker each and keep it until released, so that a test
// can fill the workers, or a throttle's turns, and see what still gets
// through. Released at the latest when the object goes, which waits until
// every job has ended: the next test finds the workers as they were.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

namespace zelk::testing {

class HeldWorkers {
 public:
  using Post = std::function<void(std::function<void()>)>;

  // `count` jobs, each handed to `post`.
  HeldWorkers(std::size_t count, const Post& post);
  ~HeldWorkers();
  HeldWorkers(const HeldWorkers&) = delete;
  HeldWorkers& operator=(const HeldWorkers&) = delete;

  // Waits until `count` of the jobs are running; false past a guard time.
  bool waitUntilRunning(std::size_t count);
  // How many run now.
  std::size_t running() const;
  void release();

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::size_t running = 0;
    std::size_t ended = 0;
  };
  std::shared_ptr<State> m_state;
  std::size_t m_count;
};

}  // namespace zelk::testing
