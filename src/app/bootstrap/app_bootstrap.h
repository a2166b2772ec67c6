#pragma once
// What happens before the first screen: state folders, crash hooks, the
// start counted and the start-up mode chosen.
#include "app/bootstrap/bootstrap_directories.h"
#include "app/bootstrap/startup_recovery_policy.h"

#include <memory>

class QWidget;

namespace zelk {

class Clock;
class CrashDiagnostics;
class WellKnownFolders;

struct BootstrapHandle {
  StartupFailureStore store;
  StartupRecoveryOutcome outcome;
  BootstrapDirectories directories;
  // Owns the installed crash hooks for the life of the process.
  std::shared_ptr<CrashDiagnostics> crashDiagnostics;
};

// Resolves the folders, attaches crash diagnostics, counts this start and
// records the decision in `startup-decision.json`.
BootstrapHandle prepareBootstrap(const WellKnownFolders& folders, const Clock& clock);

// Writes the decision record; a file-system error is ignored.
void writeStartupDecision(const QString& stateDirectory, const StartupRecoveryOutcome& outcome, const Clock& clock);

// Calls `action` once, after `window` has drawn its first frame.
void onFirstFrame(QWidget* window, std::function<void()> action);

}  // namespace zelk
