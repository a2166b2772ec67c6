#include "core/async/worker_pool.h"

#include "core/async/worker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace zelk::async {

namespace {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t limit) : m_limit(limit) {}

  void post(std::function<void()> job) {
    {
      std::unique_lock lock(m_mutex);
      if (!m_stopped) {
        m_queue.push_back(std::move(job));
        if (m_queue.size() > m_idle && m_threads.size() < m_limit) m_threads.emplace_back([this] { runJobs(); });
        m_wake.notify_one();
        return;
      }
    }
    job();
  }

  bool idle() {
    const std::lock_guard lock(m_mutex);
    return m_queue.empty() && m_running == 0;
  }

  std::size_t limit() {
    const std::lock_guard lock(m_mutex);
    return m_limit;
  }

  void setLimit(std::size_t limit) {
    {
      const std::lock_guard lock(m_mutex);
      m_limit = std::max<std::size_t>(1, limit);
      while (!m_stopped && m_threads.size() < std::min(m_limit, m_queue.size() + m_running)) {
        m_threads.emplace_back([this] { runJobs(); });
      }
    }
    m_wake.notify_all();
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
  bool mayStart() const { return !m_queue.empty() && m_running < m_limit; }

  void runJobs() {
    std::unique_lock lock(m_mutex);
    while (true) {
      if (!mayStart()) {
        if (m_stopped && m_queue.empty()) return;
        ++m_idle;
        m_wake.wait(lock, [this] { return mayStart() || (m_stopped && m_queue.empty()); });
        --m_idle;
        continue;
      }
      std::function<void()> job = std::move(m_queue.front());
      m_queue.pop_front();
      ++m_running;
      lock.unlock();
      job();
      // The job's captures go here, on the worker, as it was handed them.
      job = nullptr;
      lock.lock();
      --m_running;
      // The others wait for the last job to end, so that they may end too.
      if (m_stopped && m_queue.empty()) m_wake.notify_all();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_queue;
  std::vector<std::thread> m_threads;
  std::size_t m_limit;
  std::size_t m_idle = 0;
  std::size_t m_running = 0;
  bool m_stopped = false;
};

// Never destroyed: a pool that nobody stopped must not be torn down by the
// exit handlers while its threads still wait on it.
WorkerPool& sharedPool() {
  static WorkerPool* const instance = new WorkerPool(static_cast<std::size_t>(std::max(2, QThread::idealThreadCount())));
  return *instance;
}

// Two, so that one write the disk holds up (a full cache being written
// back) does not hold the other journal's.
WorkerPool& wordsPool() {
  static WorkerPool* const instance = new WorkerPool(2);
  return *instance;
}

// One, so that its jobs run in the order they were asked.
WorkerPool& keptRecordsPool() {
  static WorkerPool* const instance = new WorkerPool(1);
  return *instance;
}

// Two, as a scene's entries are published in order whatever order their
// flushes end in, and one flush of a slow disk should not hold the other
// journal's.
WorkerPool& journalFlushesPool() {
  static WorkerPool* const instance = new WorkerPool(2);
  return *instance;
}

WorkerPool& poolOf(WorkerLane lane) {
  switch (lane) {
    case WorkerLane::words:
      return wordsPool();
    case WorkerLane::journalFlushes:
      return journalFlushesPool();
    case WorkerLane::keptRecords:
      return keptRecordsPool();
    case WorkerLane::shared:
      break;
  }
  return sharedPool();
}

}  // namespace

void postToWorker(std::function<void()> job, WorkerLane lane) { poolOf(lane).post(std::move(job)); }

std::size_t workerThreadLimit() { return sharedPool().limit(); }

void setWorkerThreadLimit(std::size_t limit) { sharedPool().setLimit(limit); }

void settleWorkers(std::chrono::milliseconds bound) {
  if (QCoreApplication::instance() == nullptr) return;
  const auto until = std::chrono::steady_clock::now() + bound;
  const auto idle = [] {
    return sharedPool().idle() && wordsPool().idle() && keptRecordsPool().idle() && journalFlushesPool().idle();
  };
  // A finished job's news, and what its awaiter then hands on, each take a
  // turn of their own.
  constexpr int kTurnsAfterTheLastJob = 8;
  int quietTurns = 0;
  while (quietTurns < kTurnsAfterTheLastJob && std::chrono::steady_clock::now() < until) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (idle()) {
      ++quietTurns;
    } else {
      quietTurns = 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
}

void stopWorkers() {
  // The shared lane first: a job of it may still hand work to the others,
  // and what follows a kept record's read may hand a write to the words.
  sharedPool().stop();
  keptRecordsPool().stop();
  wordsPool().stop();
  // Last: what the words wrote is flushed before the process ends.
  journalFlushesPool().stop();
}

void detail::postJob(JobTarget target, std::function<void()> job) {
  if (target.throttle != nullptr) {
    target.throttle->post(std::move(job));
  } else {
    postToWorker(std::move(job), target.lane);
  }
}

}  // namespace zelk::async
