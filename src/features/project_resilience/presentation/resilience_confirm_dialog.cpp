/*
 * Lays out a heading, a wrapped text and two buttons, and leaves the answer to QDialog's own
 * result: the buttons are wired straight to reject and accept, so the class keeps no state of its
 * own. All the work happens in the constructor.
 */
#include "features/project_resilience/presentation/resilience_confirm_dialog.h"

#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

ResilienceConfirmDialog::ResilienceConfirmDialog(const QString& objectName, const QString& title, const QString& text,
                                                 const QString& confirmLabel, bool destructive, QWidget* parent)
    : QDialog(parent) {
  setObjectName(objectName);
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(12);
  auto* heading = new QLabel(title, this);
  setTextRole(heading, ZelkTextRole::titleLarge);
  layout->addWidget(heading);
  auto* body = new QLabel(text, this);
  // Part names derive from the given one: "wipe" yields "wipe-text", "wipe-cancel" and
  // "wipe-confirm".
  body->setObjectName(objectName + QStringLiteral("-text"));
  body->setWordWrap(true);
  body->setMinimumWidth(380);
  setTextRole(body, ZelkTextRole::bodyMedium);
  layout->addWidget(body);
  layout->addSpacing(8);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(objectName + QStringLiteral("-cancel"));
  setButtonVariant(cancel, QStringLiteral("text"));
  auto* confirm = new QPushButton(confirmLabel, this);
  confirm->setObjectName(objectName + QStringLiteral("-confirm"));
  setButtonVariant(confirm, QStringLiteral("filled"));
  if (destructive) {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    // A single arg call fills both %1 places, so border and background share the danger colour.
    // The colours are read once, when the dialog is built.
    confirm->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border-color: %1; color: %2; }")
                               .arg(palette.danger.name(), onAccentForeground(palette.danger).name()));
  }
  // Only a deliberate press answers yes.
  cancel->setDefault(true);
  // Buttons in a QDialog are auto-default from the start: on focus this one would take the default
  // role from Cancel, and Enter would press it.
  confirm->setAutoDefault(false);
  buttons->addWidget(cancel);
  buttons->addWidget(confirm);
  layout->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace zelk
