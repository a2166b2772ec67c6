#pragma once
#include "core/platform/process_runner.h"

#include <QList>
#include <QMap>

#include <functional>

namespace zelk::testing {

// Records every program run or launched; answers runs from `respond`, else
// as a started program that exits with 0 and prints nothing.
class FakeProcessRunner final : public ProcessRunner {
 public:
  struct Call {
    QString program;
    QStringList arguments;
  };

  QCoro::Task<ProcessResult> run(QString program, QStringList arguments) override {
    calls.append(Call{program, arguments});
    if (respond) co_return respond(program, arguments);
    co_return ProcessResult{true, 0, {}};
  }

  QCoro::Task<bool> launchDetached(QString program, QStringList arguments) override {
    calls.append(Call{program, arguments});
    co_return launches;
  }

  QList<Call> calls;
  std::function<ProcessResult(const QString&, const QStringList&)> respond;
  // What launchDetached answers.
  bool launches = true;
};

}  // namespace zelk::testing
