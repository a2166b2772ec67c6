#pragma once
// Chooses what the main window shows for the start-up mode: the app in a
// normal start, only the recovery screen in safe or recovery mode, so a
// start that keeps failing does not run the parts that may be failing.
#include "app/bootstrap/startup_recovery_policy.h"

#include <QWidget>

#include <functional>

namespace zelk {

class BootstrapGate final : public QWidget {
  Q_OBJECT

 public:
  // `normalView` is called only in normal mode; `resetAndExit` is handed to
  // the recovery screen.
  BootstrapGate(const StartupRecoveryOutcome& outcome, const std::function<QWidget*()>& normalView,
                std::function<void()> resetAndExit, QWidget* parent = nullptr);

  QWidget* shown() const { return m_shown; }

 private:
  QWidget* m_shown;
};

}  // namespace zelk
