#pragma once
// All a start in safe or recovery mode shows: how many starts in a row
// failed, and in recovery mode a way to reset the start-up state and quit.
#include "app/bootstrap/startup_recovery_policy.h"

#include <QWidget>

#include <functional>

namespace zelk {

class RecoveryShell final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 480;
  static constexpr int kMargin = 24;

  RecoveryShell(StartupMode mode, int consecutiveFailures, bool showDiagnosticsHint, std::function<void()> onReset,
                QWidget* parent = nullptr);

  // "ZELK TALVENOR failed to start cleanly 2 times in a row."
  static QString failureText(int consecutiveFailures);
};

}  // namespace zelk
