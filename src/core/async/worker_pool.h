#pragma once
// The threads that run heavy work off the UI thread (see worker.h). They are
// joined, not merely waited for, before the application object and the
// libraries are torn down: a worker thread that is still in its thread-exit
// clean-up (thread-local state of OpenSSL and Qt) while the process runs its
// exit handlers corrupts the heap.
#include <functional>

namespace zelk::async {

// Queues `job` for a worker thread; threads are started as needed, up to the
// number of processor cores. After `stopWorkers` the job runs at once on the
// calling thread.
void postToWorker(std::function<void()> job);

// Runs every queued job to its end, then joins the worker threads: when it
// returns, no worker thread of the process exists any more. The entry points
// call it after their event loop and before the application object goes.
void stopWorkers();

}  // namespace zelk::async
