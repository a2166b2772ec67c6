#pragma once
// Lets go of a large value on a worker thread: freeing a whole project's
// rows at once holds the UI thread for a tenth of a second and more. Only
// for values that any thread may free (no widgets, no pixmaps, no QObject).
#include "core/async/worker_pool.h"

#include <memory>
#include <utility>

namespace zelk::async {

template <typename T>
void releaseOnWorker(T value) {
  // Through a pointer, since a job must be copyable; the job is the last
  // holder, so the value goes when it runs.
  postToWorker([held = std::make_shared<T>(std::move(value))]() mutable { held.reset(); });
}

}  // namespace zelk::async
