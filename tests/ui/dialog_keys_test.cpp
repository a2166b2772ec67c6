// The keys every dialog answers to: the first text field takes the focus,
// Enter presses the dialog's confirming button rather than the first of its
// row, and Escape over typed text asks before throwing it away.
#include "design_system/zelk_dialog_keys.h"
#include "design_system/zelk_qt_style.h"
#include "support/async/wait_until.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::waitUntil;

// A form as the program builds them: a choice, a name, and a row of
// Remove, Cancel and a filled Save; nothing marked as the default.
struct Form {
  Form() {
    dialog.setObjectName(QStringLiteral("form"));
    auto* column = new QVBoxLayout(&dialog);
    column->addWidget(new QComboBox);
    name = new QLineEdit;
    column->addWidget(name);
    auto* row = new QHBoxLayout;
    for (const char* label : {"Remove", "Cancel", "Save"}) {
      auto* button = new QPushButton(QString::fromLatin1(label));
      row->addWidget(button);
      QObject::connect(button, &QPushButton::clicked, &dialog, [this, label] {
        pressed = QString::fromLatin1(label);
        dialog.done(QDialog::Accepted);
      });
      if (QLatin1String(label) == QLatin1String("Save")) setButtonVariant(button, QStringLiteral("filled"));
    }
    column->addLayout(row);
    QObject::connect(&dialog, &QDialog::finished, &dialog, [this](int) { closed = true; });
  }
  void open() {
    dialog.open();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() != nullptr; }));
  }
  QDialog* question() { return dialog.findChild<QDialog*>(QStringLiteral("discard-typed-dialog")); }

  QDialog dialog;
  QLineEdit* name;
  QString pressed;
  bool closed = false;
};

class DialogKeysTest : public ::testing::Test {
 protected:
  void SetUp() override { installDialogKeys(QCoreApplication::instance()); }
};

TEST_F(DialogKeysTest, TheNameTakesTheFocusAndEnterPressesTheFilledButton) {
  Form form;
  form.open();
  EXPECT_EQ(QApplication::focusWidget(), form.name) << "the first text field, not the choice above it";
  QTest::keyClicks(form.name, QStringLiteral("http://127.0.0.1:9999"));
  QTest::keyClick(form.name, Qt::Key_Return);
  EXPECT_EQ(form.pressed, QStringLiteral("Save"));
  EXPECT_TRUE(form.closed);
}

TEST_F(DialogKeysTest, EscapeClosesAnUntouchedFormAndAsksOverTypedText) {
  struct Case {
    const char* name;
    QString typed;
    const char* answer;  // none: nothing is asked
    bool closed;
  };
  const std::vector<Case> cases{
      {"untouched", QString(), nullptr, true},
      {"typed, keep editing", QStringLiteral("Naga Laut"), "discard-typed-keep", false},
      {"typed, discard", QStringLiteral("Naga Laut"), "discard-typed-discard", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Form form;
    form.open();
    QTest::keyClicks(form.name, c.typed);
    QTest::keyClick(form.name, Qt::Key_Escape);
    if (c.answer != nullptr) {
      ASSERT_TRUE(waitUntil([&] { return form.question() != nullptr && form.question()->isVisible(); }));
      EXPECT_FALSE(form.closed) << "nothing is thrown away before the answer";
      QTest::mouseClick(form.question()->findChild<QPushButton*>(QString::fromLatin1(c.answer)), Qt::LeftButton);
    } else {
      EXPECT_EQ(form.question(), nullptr);
    }
    ASSERT_TRUE(waitUntil([&] { return form.question() == nullptr; }));
    EXPECT_EQ(form.closed, c.closed);
    EXPECT_EQ(form.pressed, QString()) << "Escape presses no button";
    EXPECT_EQ(form.name->text(), c.typed);
  }
}

}  // namespace
}  // namespace zelk
