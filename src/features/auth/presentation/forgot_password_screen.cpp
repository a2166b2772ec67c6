/*
 * Lays out the password reset page in the shared auth card and answers the send button with a
 * local message. The constructor builds the controls and hides the message label; sendResetLink()
 * fills and shows it, and message() reads it back.
 */
#include "features/auth/presentation/forgot_password_screen.h"

#include "design_system/zelk_button.h"
#include "design_system/zelk_theme_context.h"
#include "features/auth/presentation/auth_card.h"
#include "features/auth/presentation/auth_page_style.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace zelk {

ForgotPasswordScreen::ForgotPasswordScreen(std::function<void()> backToSignIn, QWidget* parent)
    : QWidget(parent), m_backToSignIn(std::move(backToSignIn)) {
  setObjectName(QStringLiteral("forgot-password-screen"));
  QVBoxLayout* column = buildAuthCardPage(this, kCardMaximumWidth, QStringLiteral("forgot-password-card"));
  column->addWidget(authLabel(QStringLiteral("Reset password"), 22, 700, AuthTextColor::primary));
  column->addWidget(authLabel(QStringLiteral("Account recovery requires a connected identity provider."), 14, 400,
                              AuthTextColor::secondary));
  column->addSpacing(10);
  column->addWidget(authLabel(QStringLiteral("Email"), 13, 600, AuthTextColor::secondary));
  m_email = new QLineEdit();
  m_email->setObjectName(QStringLiteral("forgot-password-email-field"));
  m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
  column->addWidget(m_email);
  column->addSpacing(6);

  auto* send = new ZelkButton(QStringLiteral("Send Reset Link"), [this] { sendResetLink(); });
  send->setObjectName(QStringLiteral("forgot-password-send-button"));
  send->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  column->addWidget(send);

  // Starts empty and hidden, so it takes no room in the column until sendResetLink() shows it.
  m_message = authLabel(QString(), 13, 500, AuthTextColor::secondary);
  m_message->setObjectName(QStringLiteral("forgot-password-message"));
  m_message->setAlignment(Qt::AlignCenter);
  m_message->hide();
  column->addWidget(m_message);

  QPushButton* back = authTextButton(QStringLiteral("Back to sign in"));
  back->setObjectName(QStringLiteral("forgot-password-back-button"));
  connect(back, &QPushButton::clicked, this, [this] {
    // The callback may be empty, and then the button does nothing.
    if (m_backToSignIn) m_backToSignIn();
  });
  column->addWidget(back, 0, Qt::AlignHCenter);

  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] {
    // The labels hold their colours in style sheets and have to be rebuilt; the background is read
    // from the palette when painting and needs only update().
    refreshAuthLabels(this);
    update();
  });
}

void ForgotPasswordScreen::sendResetLink() {
  // Blanks alone count as empty. No other check of the address is made, so "abc" gets the second
  // sentence too.
  m_message->setText(m_email->text().trimmed().isEmpty()
                         ? QStringLiteral("Enter an email address.")
                         : QStringLiteral("Password reset is not connected; no email was sent."));
  m_message->show();
}

QString ForgotPasswordScreen::message() const {
  // isVisibleTo() asks whether the label would show if the page did, so the answer is right even
  // before the page itself is on screen; isVisible() would be false then.
  return m_message->isVisibleTo(this) ? m_message->text() : QString();
}

void ForgotPasswordScreen::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Shows through the card page's scroll area, which is transparent.
  painter.fillRect(rect(), ZelkThemeContext::palette().background);
}

}  // namespace zelk
