#include "core/async/worker_pool.h"

#include "core/async/worker.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace zelk::async {

namespace {

class WorkerPool {
 public:
  void post(std::function<void()> job) {
    {
      std::unique_lock lock(m_mutex);
      if (!m_stopped) {
        m_queue.push_back(std::move(job));
        if (m_queue.size() > m_idle && m_threads.size() < maxThreads()) m_threads.emplace_back([this] { runJobs(); });
        m_wake.notify_one();
        return;
      }
    }
    job();
  }

  void stop() {
    std::vector<std::thread> threads;
    {
      std::unique_lock lock(m_mutex);
      m_stopped = true;
      threads.swap(m_threads);
    }
    m_wake.notify_all();
    // Each thread drains the queue before it ends; join() returns only after
    // its thread-exit clean-up has finished.
    for (std::thread& thread : threads) thread.join();
  }

 private:
  std::size_t maxThreads() const { return m_limit.load(); }

 public:
  std::atomic<std::size_t> m_limit{static_cast<std::size_t>(std::max(2, QThread::idealThreadCount()))};

 private:

  void runJobs() {
    std::unique_lock lock(m_mutex);
    while (true) {
      if (m_queue.empty()) {
        if (m_stopped) return;
        ++m_idle;
        m_wake.wait(lock, [this] { return m_stopped || !m_queue.empty(); });
        --m_idle;
        continue;
      }
      std::function<void()> job = std::move(m_queue.front());
      m_queue.pop_front();
      lock.unlock();
      job();
      // The job's captures go here, on the worker, as it was handed them.
      job = nullptr;
      lock.lock();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_queue;
  std::vector<std::thread> m_threads;
  std::size_t m_idle = 0;
  bool m_stopped = false;
};

// Never destroyed: a pool that nobody stopped must not be torn down by the
// exit handlers while its threads still wait on it.
WorkerPool& pool() {
  static WorkerPool* const instance = new WorkerPool;
  return *instance;
}

}  // namespace

void postToWorker(std::function<void()> job, WorkerLane) { pool().post(std::move(job)); }

std::size_t workerThreadLimit() { return pool().m_limit.load(); }

void setWorkerThreadLimit(std::size_t limit) { pool().m_limit = std::max<std::size_t>(1, limit); }

void stopWorkers() { pool().stop(); }

void detail::postJob(JobTarget target, std::function<void()> job) {
  if (target.throttle != nullptr) {
    target.throttle->post(std::move(job));
  } else {
    postToWorker(std::move(job), target.lane);
  }
}

}  // namespace zelk::async
