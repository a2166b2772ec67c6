#include "app/bootstrap/recovery_shell.h"

#include "design_system/zelk_button.h"
#include "design_system/zelk_centred_column.h"
#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

QLabel* centredText(const QString& text, ZelkTextRole role, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  setTextRole(label, role);
  return label;
}

}  // namespace

QString RecoveryShell::failureText(int consecutiveFailures) {
  return QStringLiteral("ZELK TALVENOR failed to start cleanly ") + QString::number(consecutiveFailures) +
         (consecutiveFailures == 1 ? QStringLiteral(" time") : QStringLiteral(" times")) +
         QStringLiteral(" in a row.");
}

RecoveryShell::RecoveryShell(StartupMode mode, int consecutiveFailures, bool showDiagnosticsHint,
                             std::function<void()> onReset, QWidget* parent)
    : QWidget(parent) {
  const bool recovery = mode == StartupMode::recovery;
  setObjectName(recovery ? QStringLiteral("recovery-shell-recovery") : QStringLiteral("recovery-shell-safe"));
  setAttribute(Qt::WA_StyledBackground);
  setSurfaceRole(this, QStringLiteral("canvas"));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* centred = new ZelkCentredColumn(kMaxWidth - 2 * kMargin, kMargin, this);
  outer->addWidget(centred);
  QWidget* column = centred->content();
  QVBoxLayout* layout = centred->column();

  layout->addWidget(new ZelkIconView(recovery ? ZelkIcons::kBuildCircle : ZelkIcons::kShield, 48,
                                     [](const ZelkPalette& palette) { return palette.accent; }, column),
                    0, Qt::AlignHCenter);
  layout->addSpacing(16);
  auto* title = centredText(recovery ? QStringLiteral("Recovery Mode") : QStringLiteral("Safe Mode"),
                            ZelkTextRole::headlineSmall, column);
  title->setObjectName(QStringLiteral("recovery-title"));
  layout->addWidget(title);
  layout->addSpacing(8);
  auto* failures = centredText(failureText(consecutiveFailures), ZelkTextRole::bodyMedium, column);
  failures->setObjectName(QStringLiteral("recovery-failures"));
  layout->addWidget(failures);
  if (showDiagnosticsHint) {
    layout->addSpacing(8);
    auto* hint = centredText(QStringLiteral("Crash diagnostics were written to the application support directory "
                                            "and can be attached to a bug report."),
                             ZelkTextRole::bodySmall, column);
    hint->setObjectName(QStringLiteral("recovery-diagnostics-hint"));
    layout->addWidget(hint);
  }
  layout->addSpacing(24);
  // Never reacts: another start is the only way to try again.
  auto* retry = new ZelkButton(QStringLiteral("Try again"), {}, ZelkIcons::kRefresh, column);
  retry->setObjectName(QStringLiteral("recovery-try-again"));
  retry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  layout->addWidget(retry);
  if (recovery) {
    layout->addSpacing(8);
    auto* reset = new QPushButton(QStringLiteral("Reset configuration"), column);
    reset->setObjectName(QStringLiteral("recovery-reset"));
    connect(reset, &QPushButton::clicked, this, [onReset = std::move(onReset)] {
      if (onReset) onReset();
    });
    layout->addWidget(reset);
  }
}

}  // namespace zelk
