#include "database/sql/fold_gate_pass.h"

#include "core/async/completer.h"
#include "database/sql/database.h"

#include <QCoreApplication>

namespace zelk::sql {

QCoro::Task<FoldGate::Pass> passFoldGate(Database& database) {
  const std::shared_ptr<FoldGate> gate = database.foldGate().shared_from_this();
  QCoreApplication* const app = QCoreApplication::instance();
  if (app == nullptr) co_return gate->enterWithPass();  // no loop to turn
  // Handed on the fold's thread, taken on this one; a pass whose hand-over
  // never runs (the application ending) leaves the gate as it is dropped,
  // and the abandoned completer fails the wait.
  auto passed = std::make_shared<Completer<FoldGate::Pass>>();
  const SharedFuture<FoldGate::Pass> later = passed->future();
  const std::optional<FoldGate::Pass> now = gate->ownerPasses([passed, app](FoldGate::Pass pass) {
    QMetaObject::invokeMethod(
        app, [passed, pass = std::move(pass)] { passed->complete(pass); }, Qt::QueuedConnection);
  });
  passed.reset();
  if (now) co_return *now;
  FoldGate::Pass pass = co_await later;
  // Reached: a pass asked for from now on may be given at once again.
  gate->claim(pass);
  co_return pass;
}

}  // namespace zelk::sql
