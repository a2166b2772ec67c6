#include "app/bootstrap/bootstrap_gate.h"

#include "app/bootstrap/recovery_shell.h"

#include <QVBoxLayout>

namespace zelk {

BootstrapGate::BootstrapGate(const StartupRecoveryOutcome& outcome, const std::function<QWidget*()>& normalView,
                             std::function<void()> resetAndExit, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("bootstrap-gate"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (outcome.mode == StartupMode::normal) {
    m_shown = normalView();
  } else {
    m_shown = new RecoveryShell(outcome.mode, outcome.consecutiveFailures, outcome.showDiagnosticsHint,
                                std::move(resetAndExit));
  }
  layout->addWidget(m_shown);
}

}  // namespace zelk
