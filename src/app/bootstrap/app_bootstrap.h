#pragma once
// What happens before the first screen: state folders, crash hooks, the
// start counted and the start-up mode chosen.
#include "app/bootstrap/startup_recovery_policy.h"
#include "core/platform/bootstrap_directories.h"

#include <functional>

class QWidget;

namespace zelk {

class Clock;
class WellKnownFolders;

struct BootstrapHandle {
  StartupFailureStore store;
  StartupRecoveryOutcome outcome;
  BootstrapDirectories directories;
};

// Resolves the folders, attaches crash diagnostics, counts this start and
// records the decision in `startup-decision.json`. The clock must outlive the
// crash hooks, which stay installed.
BootstrapHandle prepareBootstrap(const WellKnownFolders& folders, const Clock& clock);

// Writes the decision record; a file-system error is ignored.
void writeStartupDecision(const QString& stateDirectory, const StartupRecoveryOutcome& outcome, const Clock& clock);

// Calls `action` once, after `window` has drawn its first frame.
void onFirstFrame(QWidget* window, std::function<void()> action);

}  // namespace zelk
