// At the exit, after the event loop: what awaited a worker's job still ends,
// with the app whole, so that no coroutine is left suspended (its frame, and
// all it holds, would outlive the process's last look at its heap).
#include "core/async/completer.h"
#include "core/async/launch.h"
#include "core/async/worker.h"
#include "core/async/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace zelk {
namespace {

using namespace std::chrono_literals;

struct Ends {
  bool workDone = false;
  bool handedOn = false;
};

// Awaits a job, then a hand-over resolved on a later turn, as a cover's
// decode hands its image to the views that shared it.
QCoro::Task<void> awaitWorkThenAHandOver(std::shared_ptr<Ends> ends, std::shared_ptr<std::atomic<bool>> release) {
  auto work = [release] {
    while (!release->load()) std::this_thread::sleep_for(1ms);
  };
  co_await async::runOnWorker(std::move(work));
  ends->workDone = true;
  Completer<void> handOver;
  const SharedFuture<void> handed = handOver.future();
  handOver.complete();
  co_await handed;
  ends->handedOn = true;
}

TEST(WorkerSettle, WhatAwaitedAJobEndingAfterTheLoopRunsToItsEnd) {
  const auto ends = std::make_shared<Ends>();
  const auto release = std::make_shared<std::atomic<bool>>(false);
  async::launch(awaitWorkThenAHandOver(ends, release));
  // The loop is over; the job ends only now.
  std::thread([release] {
    std::this_thread::sleep_for(100ms);
    *release = true;
  }).detach();
  async::settleWorkers(30s);
  EXPECT_TRUE(ends->workDone);
  EXPECT_TRUE(ends->handedOn);
}

TEST(WorkerSettle, AJobBeyondTheBoundIsNotWaitedFor) {
  const auto ends = std::make_shared<Ends>();
  const auto release = std::make_shared<std::atomic<bool>>(false);
  async::launch(awaitWorkThenAHandOver(ends, release));
  const auto start = std::chrono::steady_clock::now();
  async::settleWorkers(200ms);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s) << "held past its bound";
  EXPECT_FALSE(ends->workDone);
  // The next test finds the workers as they were.
  *release = true;
  async::settleWorkers(30s);
  EXPECT_TRUE(ends->handedOn);
}

}  // namespace
}  // namespace zelk
