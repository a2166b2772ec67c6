// The lock screen of a passphrase-locked project and the security settings
// page, pressed as a user would.
#include "core/async/completer.h"
#include "core/async/launch.h"
#include "core/security/presentation/project_lock_screen.h"
#include "core/security/presentation/security_settings_screen.h"
#include "design_system/zelk_theme_context.h"
#include "support/async/blocking_wait.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::drainEvents;

// An unlock action whose answers the test gives, one per call.
struct ScriptedUnlock {
  QStringList passphrases;
  std::vector<Completer<bool>> answers;

  ProjectLockScreen::UnlockAction action() {
    return [this](QString passphrase) {
      passphrases << passphrase;
      answers.emplace_back();
      return wait(answers.back().future());
    };
  }
  static QCoro::Task<bool> wait(SharedFuture<bool> answer) { co_return co_await answer; }
};

struct LockScreenParts {
  explicit LockScreenParts(ProjectLockScreen& screen)
      : field(screen.findChild<QLineEdit*>("project-lock-passphrase")),
        submit(screen.findChild<QPushButton*>("project-lock-submit")),
        message(screen.findChild<QLabel*>("project-lock-message")),
        heading(screen.findChild<QLabel*>("project-lock-heading")),
        reveal(screen.findChild<QAction*>("project-lock-reveal")) {}
  QLineEdit* field;
  QPushButton* submit;
  QLabel* message;
  QLabel* heading;
  QAction* reveal;
};

TEST(ProjectLockScreenTest, OneUnlockRunsAtATimeWithThePassphraseAsTyped) {
  ScriptedUnlock unlock;
  ProjectLockScreen screen(QStringLiteral("Saga  Lama"), std::nullopt, unlock.action());
  screen.show();
  LockScreenParts parts(screen);
  EXPECT_EQ(parts.heading->text(), "Saga  Lama terkunci");
  EXPECT_FALSE(parts.message->isVisible());

  QTest::keyClicks(parts.field, QStringLiteral("  kunci rahasia"));
  parts.field->insert(QStringLiteral(" ✓ "));
  parts.submit->click();
  EXPECT_EQ(parts.submit->text(), "Memeriksa…");
  EXPECT_FALSE(parts.submit->isEnabled());
  parts.submit->click();
  QTest::keyClick(parts.field, Qt::Key_Return);
  EXPECT_EQ(unlock.passphrases, QStringList{"  kunci rahasia ✓ "});

  // Refused: the shell answers with a message, the text stays for a retry.
  unlock.answers.back().complete(false);
  drainEvents();
  screen.setMessage(QStringLiteral("Passphrase salah. Coba lagi."));
  EXPECT_EQ(parts.submit->text(), "Buka Proyek");
  EXPECT_TRUE(parts.submit->isEnabled());
  EXPECT_EQ(parts.field->text(), "  kunci rahasia ✓ ");
  EXPECT_TRUE(parts.message->isVisible());
  EXPECT_EQ(parts.message->text(), "Passphrase salah. Coba lagi.");
  EXPECT_TRUE(parts.message->styleSheet().contains(ZelkThemeContext::palette().danger.name()));

  // Accepted: the field is cleared.
  QTest::keyClick(parts.field, Qt::Key_Return);
  ASSERT_EQ(unlock.passphrases.size(), 2);
  unlock.answers.back().complete(true);
  drainEvents();
  EXPECT_EQ(parts.field->text(), "");
  EXPECT_EQ(parts.submit->text(), "Buka Proyek");
}

TEST(ProjectLockScreenTest, WithoutAnUnlockActionNothingHappens) {
  ProjectLockScreen screen(QStringLiteral("Proyek"));
  screen.show();
  LockScreenParts parts(screen);
  QTest::keyClicks(parts.field, QStringLiteral("rahasia"));
  EXPECT_TRUE(parts.submit->isEnabled());
  parts.submit->click();
  QTest::keyClick(parts.field, Qt::Key_Return);
  drainEvents();
  EXPECT_EQ(parts.submit->text(), "Buka Proyek");
  EXPECT_TRUE(parts.submit->isEnabled());
  EXPECT_FALSE(screen.isBusy());
}

TEST(ProjectLockScreenTest, ThePassphraseIsHiddenKeptFromInputMethodsAndNeverReported) {
  std::vector<QString> reported;
  const auto previous = async::setUnhandledErrorHook(
      [&reported](std::exception_ptr error) { reported.push_back(async::describeException(error)); });
  {
    ProjectLockScreen screen(QStringLiteral("Saga"), std::nullopt, [](QString) -> QCoro::Task<bool> {
      throw StateError(QStringLiteral("Project database is locked"));
    });
    screen.show();
    LockScreenParts parts(screen);
    const Qt::InputMethodHints sensitive = Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
    EXPECT_EQ(parts.field->echoMode(), QLineEdit::Password);
    EXPECT_EQ(parts.field->inputMethodHints() & sensitive, sensitive);
    // Shown on the user's request only, and still kept from input methods.
    parts.reveal->trigger();
    EXPECT_EQ(parts.field->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(parts.field->inputMethodHints() & sensitive, sensitive);
    parts.reveal->trigger();
    EXPECT_EQ(parts.field->echoMode(), QLineEdit::Password);

    QTest::keyClicks(parts.field, QStringLiteral("s3cret-phrase"));
    parts.submit->click();
    drainEvents();
    EXPECT_FALSE(screen.isBusy());
    for (QLabel* label : screen.findChildren<QLabel*>()) EXPECT_FALSE(label->text().contains("s3cret"));
  }
  async::setUnhandledErrorHook(previous);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_FALSE(reported[0].contains("s3cret")) << reported[0].toStdString();
}

TEST(SecuritySettingsScreenTest, EncryptionStaysOffAndNothingReacts) {
  SecuritySettingsScreen screen;
  screen.resize(800, 600);
  screen.show();
  drainEvents();
  auto text = [&screen](const char* name) {
    auto* label = screen.findChild<QLabel*>(name);
    return label != nullptr ? label->text() : QStringLiteral("<missing>");
  };
  EXPECT_EQ(text("security-encryption-title"), "Enkripsi Proyek");
  EXPECT_EQ(text("security-encryption-subtitle"), "Enkripsi data proyek saat disimpan");
  EXPECT_EQ(text("security-change-passphrase-title"), "Ubah Passphrase");

  QWidget* toggle = screen.findChild<QWidget*>("security-encryption-switch");
  ASSERT_NE(toggle, nullptr);
  EXPECT_FALSE(toggle->isEnabled());
  const QImage before = screen.grab().toImage();
  for (const char* name : {"security-encryption-switch", "security-change-passphrase", "security-encryption"}) {
    QWidget* target = screen.findChild<QWidget*>(name);
    ASSERT_NE(target, nullptr) << name;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    QTest::keyClick(target, Qt::Key_Space);
  }
  drainEvents();
  EXPECT_EQ(screen.grab().toImage(), before);
}

}  // namespace
}  // namespace zelk
