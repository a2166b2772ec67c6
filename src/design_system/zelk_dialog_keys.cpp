#include "design_system/zelk_dialog_keys.h"

#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_titled_dialog.h"

#include <QAbstractSpinBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

#include <optional>
#include <vector>

namespace zelk {

namespace {

constexpr const char* kKeysSetUp = "zelkDialogKeys";
constexpr const char* kDiscardConfirmed = "zelkDiscardConfirmed";

// A place to type text into, read as the dialog shows and at Escape.
std::optional<QString> typedText(QWidget* widget) {
  if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    if (line->isReadOnly()) return std::nullopt;
    return line->text();
  }
  if (auto* lines = qobject_cast<QPlainTextEdit*>(widget)) {
    if (lines->isReadOnly()) return std::nullopt;
    return lines->toPlainText();
  }
  if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
    if (rich->isReadOnly()) return std::nullopt;
    return rich->toPlainText();
  }
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
    // A spin box's own line edit is read through the spin box.
    if (spin->isReadOnly()) return std::nullopt;
    return spin->text();
  }
  return std::nullopt;
}

bool isField(QWidget* widget) {
  if (qobject_cast<QLineEdit*>(widget) != nullptr && qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) != nullptr) {
    return false;
  }
  return typedText(widget).has_value();
}

// The dialog's fields in the order Tab visits them.
std::vector<QWidget*> fieldsOf(QDialog* dialog) {
  std::vector<QWidget*> fields;
  QWidget* next = dialog->nextInFocusChain();
  while (next != nullptr && next != dialog) {
    if (dialog->isAncestorOf(next) && next->window() == dialog && isField(next)) fields.push_back(next);
    next = next->nextInFocusChain();
  }
  return fields;
}

QPushButton* confirmButtonOf(QDialog* dialog) {
  QPushButton* filled = nullptr;
  int filledCount = 0;
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
    if (button->window() != dialog || !button->isVisibleTo(dialog)) continue;
    if (button->isDefault()) return button;
    if (button->property("zelkVariant").toString() == QLatin1String("filled")) {
      filled = button;
      ++filledCount;
    }
  }
  return filledCount == 1 ? filled : nullptr;
}

QString joinedTexts(QDialog* dialog) {
  QStringList texts;
  for (QWidget* field : fieldsOf(dialog)) texts << typedText(field).value_or(QString());
  return texts.join(QChar(0x1f));
}

class DialogKeys final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* dialog = qobject_cast<QDialog*>(watched); dialog != nullptr && dialog->isWindow()) setUp(dialog);
    } else if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && watched->isWidgetType()) {
        return escape(static_cast<QWidget*>(watched));
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  static void setUp(QDialog* dialog) {
    if (dialog->property(kKeysSetUp).toBool()) return;
    dialog->setProperty(kKeysSetUp, true);
    if (QPushButton* confirm = confirmButtonOf(dialog)) confirm->setDefault(true);
    QWidget* focused = dialog->focusWidget();
    if (focused == nullptr || !isField(focused)) {
      for (QWidget* field : fieldsOf(dialog)) {
        if (!field->isEnabled() || !field->isVisibleTo(dialog)) continue;
        field->setFocus(Qt::OtherFocusReason);
        break;
      }
    }
    dialog->setProperty("zelkShownTexts", joinedTexts(dialog));
  }

  // True when the key was taken: the dialog asks instead of closing.
  static bool escape(QWidget* target) {
    auto* dialog = qobject_cast<QDialog*>(target->window());
    if (dialog == nullptr || !dialog->property(kKeysSetUp).toBool()) return false;
    if (dialog->property(kDiscardConfirmed).toBool()) return false;
    if (joinedTexts(dialog) == dialog->property("zelkShownTexts").toString()) return false;
    askBeforeDiscarding(dialog);
    return true;
  }

  static void askBeforeDiscarding(QDialog* dialog) {
    if (dialog->findChild<QDialog*>(QStringLiteral("discard-typed-dialog")) != nullptr) return;
    auto* question = new QDialog(dialog);
    question->setAttribute(Qt::WA_DeleteOnClose);
    QHBoxLayout* buttons =
        setUpTitledQuestion(*question, QStringLiteral("discard-typed-dialog"), QStringLiteral("Discard what you typed?"),
                            QStringLiteral("Closing this dialog throws away what you typed in it."));
    auto* discard = new QPushButton(QStringLiteral("Discard"), question);
    discard->setObjectName(QStringLiteral("discard-typed-discard"));
    setButtonVariant(discard, QStringLiteral("text"));
    auto* keep = new QPushButton(QStringLiteral("Keep editing"), question);
    keep->setObjectName(QStringLiteral("discard-typed-keep"));
    setButtonVariant(keep, QStringLiteral("filled"));
    keep->setDefault(true);
    buttons->addWidget(discard);
    buttons->addWidget(keep);
    const QPointer<QDialog> owner(dialog);
    QObject::connect(keep, &QPushButton::clicked, question, &QDialog::reject);
    QObject::connect(discard, &QPushButton::clicked, question, [question, owner] {
      question->accept();
      if (!owner) return;
      owner->setProperty(kDiscardConfirmed, true);
      owner->reject();
    });
    question->open();
  }
};

}  // namespace

void installDialogKeys(QObject* application) {
  const QString name = QStringLiteral("zelk-dialog-keys");
  if (application == nullptr || application->findChild<QObject*>(name, Qt::FindDirectChildrenOnly) != nullptr) return;
  auto* keys = new DialogKeys(application);
  keys->setObjectName(name);
  application->installEventFilter(keys);
}

}  // namespace zelk
