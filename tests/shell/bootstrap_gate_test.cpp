// What a start shows per start-up mode: the app in normal mode, otherwise
// only the recovery screen with its texts and actions.
#include "app/bootstrap/bootstrap_gate.h"
#include "app/bootstrap/recovery_shell.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace zelk {
namespace {

QString textOf(QWidget& root, const char* name) {
  auto* label = root.findChild<QLabel*>(name);
  return label != nullptr ? label->text() : QStringLiteral("<none>");
}

TEST(BootstrapGate, ShowsTheRecoveryScreenWithItsTextsPerMode) {
  struct Case {
    StartupRecoveryOutcome outcome;
    QString title;
    QString failures;
    bool hint;
    bool reset;
  };
  // Counts 1 and 2 pin the singular "time" and the plural "times". The reset button depends on the
  // recovery mode, the hint on the outcome's last field.
  const std::vector<Case> cases = {
      {{StartupMode::safe, 1, false}, "Safe Mode", "ZELK TALVENOR failed to start cleanly 1 time in a row.", false,
       false},
      {{StartupMode::safe, 2, false}, "Safe Mode", "ZELK TALVENOR failed to start cleanly 2 times in a row.", false,
       false},
      {{StartupMode::recovery, 3, false}, "Recovery Mode", "ZELK TALVENOR failed to start cleanly 3 times in a row.",
       false, true},
      {{StartupMode::recovery, 4, true}, "Recovery Mode", "ZELK TALVENOR failed to start cleanly 4 times in a row.",
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failures.toStdString());
    // Both locals are captured by reference, so they are declared before the gate and outlive it.
    bool normalBuilt = false;
    int resets = 0;
    BootstrapGate gate(
        c.outcome,
        [&] {
          normalBuilt = true;
          return new QWidget;
        },
        [&] { ++resets; });
    gate.show();
    EXPECT_FALSE(normalBuilt) << "nothing of the app starts";
    EXPECT_EQ(textOf(gate, "recovery-title"), c.title);
    EXPECT_EQ(textOf(gate, "recovery-failures"), c.failures);
    EXPECT_EQ(textOf(gate, "recovery-diagnostics-hint"),
              c.hint ? "Crash diagnostics were written to the application support directory and can be attached "
                       "to a bug report."
                     : "<none>");

    auto* retry = gate.findChild<QAbstractButton*>("recovery-try-again");
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->text(), "Try again");
    EXPECT_FALSE(retry->isEnabled());
    // The button is disabled, so the click must do nothing; a reset triggered by it would show in
    // the final count.
    QTest::mouseClick(retry, Qt::LeftButton);

    auto* reset = gate.findChild<QPushButton*>("recovery-reset");
    // Stops the case if the button's presence is wrong for the mode; in safe mode the pointer is
    // null and the click is skipped.
    ASSERT_EQ(reset != nullptr, c.reset);
    if (reset != nullptr) {
      EXPECT_EQ(reset->text(), "Reset configuration");
      QTest::mouseClick(reset, Qt::LeftButton);
    }
    // One click gives exactly one callback, and without the button the count stays 0.
    EXPECT_EQ(resets, c.reset ? 1 : 0);
  }
}

TEST(BootstrapGate, ShowsTheAppInNormalMode) {
  auto* app = new QLabel(QStringLiteral("app"));
  // A failure count of 1 also appears in a safe mode case above, so the mode and not the count
  // decides what is shown.
  BootstrapGate gate(StartupRecoveryOutcome{StartupMode::normal, 1, false}, [&] { return app; }, [] {});
  // Compares pointers: the gate must show the very widget the builder returned.
  EXPECT_EQ(gate.shown(), app);
  EXPECT_EQ(gate.findChild<QWidget*>("recovery-title"), nullptr);
}

}  // namespace
}  // namespace zelk
