#include "design_system/zelk_confirm_dialog.h"

#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace zelk {

ZelkConfirmDialog::ZelkConfirmDialog(const QString& objectName, const QString& title, const QString& text,
                                     const QString& confirmLabel, bool destructive, QWidget* parent,
                                     const QString& cancelLabel)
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
  body->setObjectName(objectName + QStringLiteral("-text"));
  body->setWordWrap(true);
  body->setMinimumWidth(380);
  setTextRole(body, ZelkTextRole::bodyMedium);
  layout->addWidget(body);
  layout->addSpacing(8);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(cancelLabel, this);
  cancel->setObjectName(objectName + QStringLiteral("-cancel"));
  setButtonVariant(cancel, QStringLiteral("text"));
  auto* confirm = new QPushButton(confirmLabel, this);
  confirm->setObjectName(objectName + QStringLiteral("-confirm"));
  setButtonVariant(confirm, QStringLiteral("filled"));
  if (destructive) {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    confirm->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border-color: %1; color: %2; }")
                               .arg(palette.danger.name(), onAccentForeground(palette.danger).name()));
  }
  // Only a deliberate press answers yes.
  cancel->setDefault(true);
  confirm->setAutoDefault(false);
  buttons->addWidget(cancel);
  buttons->addWidget(confirm);
  layout->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
}

namespace {

std::function<qint64()>& settledPressClock() {
  static std::function<qint64()> clock;
  return clock;
}

qint64 steadyMilliseconds() {
  if (const auto& clock = settledPressClock()) return clock();
  static const QElapsedTimer started = [] {
    QElapsedTimer timer;
    timer.start();
    return timer;
  }();
  return started.elapsed();
}

class SettledPress final : public QObject {
 public:
  explicit SettledPress(QAbstractButton* button) : QObject(button), m_button(button) {
    button->installEventFilter(this);
    watchAncestors();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
        m_movedAt = steadyMilliseconds();
        break;
      case QEvent::ParentChange:
      case QEvent::Show:
        // Built before it is placed: the chain it sits in is known only now.
        if (watched == m_button) {
          watchAncestors();
          m_movedAt = steadyMilliseconds();
        }
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        if (watched == m_button && m_movedAt && steadyMilliseconds() - *m_movedAt < kSettledPressMilliseconds) {
          return true;
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void watchAncestors() {
    // Installing twice on one object keeps one filter.
    for (QWidget* each = m_button->parentWidget(); each != nullptr; each = each->parentWidget()) {
      each->installEventFilter(this);
    }
  }

  QAbstractButton* m_button;
  std::optional<qint64> m_movedAt;
};

}  // namespace

void takeOnlySettledPresses(QAbstractButton* button) { new SettledPress(button); }

void setSettledPressClockForTesting(std::function<qint64()> nowMilliseconds) {
  settledPressClock() = std::move(nowMilliseconds);
}

}  // namespace zelk
