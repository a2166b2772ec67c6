#pragma once
// Answers a window-modal question (ZelkConfirmDialog) the way a user would:
// once it shows, its confirm button or its cancel button.
#include "support/async/wait_until.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>

namespace zelk::testing {

inline QDialog* shownQuestion(const QString& name) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    QDialog* dialog = top->objectName() == name ? qobject_cast<QDialog*>(top) : top->findChild<QDialog*>(name);
    if (dialog != nullptr && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

// False when no such question showed within a short guard.
inline bool answerQuestion(const QString& name, bool confirm, qint64 guardMilliseconds = 5'000) {
  QDialog* dialog = nullptr;
  if (!waitUntil([&] { return (dialog = shownQuestion(name)) != nullptr; }, guardMilliseconds)) return false;
  auto* button = dialog->findChild<QPushButton*>(name + (confirm ? QStringLiteral("-confirm") : QStringLiteral("-cancel")));
  if (button == nullptr) return false;
  button->click();
  return waitUntil([&] { return shownQuestion(name) == nullptr; }, guardMilliseconds);
}

}  // namespace zelk::testing
