#pragma once
#include <functional>
#include <qcoro/qcorotask.h>

namespace zelk {

// Runs an asynchronous action inside one transaction of the project
// database: committed when the action succeeds, rolled back (and the error
// rethrown) when it fails.
class TransactionCoordinator {
 public:
  virtual ~TransactionCoordinator() = default;
  virtual QCoro::Task<void> run(std::function<QCoro::Task<void>()> action) = 0;
};

}  // namespace zelk
