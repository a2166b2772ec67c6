/*
 * Lays out a card of labelled fields, checks them when the button is pressed and shows the outcome
 * in a single message label. The constructor creates the widgets and keeps pointers to those read
 * later; the column's layout takes them over. The label is the only record of an attempt:
 * createAccount fills and shows it, and message() reads it back. The screen paints its own
 * backdrop behind the card, and a theme change restyles the labels and repaints.
 */
#include "features/auth/presentation/register_screen.h"

#include "design_system/zelk_button.h"
#include "design_system/zelk_logo.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "features/auth/presentation/auth_card.h"
#include "features/auth/presentation/auth_page_style.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace zelk {

namespace {

// The field is created without a parent and gets one through the column's layout, so the caller
// keeps a plain pointer and must not delete it.
QLineEdit* labelledField(QVBoxLayout* column, const QString& label, const QString& objectName) {
  column->addWidget(authLabel(label, 13, 600, AuthTextColor::secondary));
  auto* edit = new QLineEdit();
  edit->setObjectName(objectName);
  column->addWidget(edit);
  column->addSpacing(4);
  return edit;
}

}  // namespace

RegisterScreen::RegisterScreen(std::function<void()> backToSignIn, QWidget* parent)
    : QWidget(parent), m_backToSignIn(std::move(backToSignIn)) {
  setObjectName(QStringLiteral("register-screen"));
  QVBoxLayout* column = buildAuthCardPage(this, kCardMaximumWidth, QStringLiteral("register-card"));
  column->addWidget(new ZelkLogo(false), 0, Qt::AlignHCenter);
  column->addSpacing(8);
  QLabel* title = authLabel(QStringLiteral("Create your account"), 22, 700, AuthTextColor::primary);
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  column->addSpacing(8);

  m_displayName = labelledField(column, QStringLiteral("Display name"), QStringLiteral("register-display-name-field"));
  m_email = labelledField(column, QStringLiteral("Email"), QStringLiteral("register-email-field"));
  // Hints only steer input methods such as on-screen keyboards. The text itself is not checked for
  // the form of an address.
  m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
  m_password = labelledField(column, QStringLiteral("Password"), QStringLiteral("register-password-field"));
  m_password->setEchoMode(QLineEdit::Password);
  m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
  m_confirmation =
      labelledField(column, QStringLiteral("Confirm password"), QStringLiteral("register-confirm-password-field"));
  m_confirmation->setEchoMode(QLineEdit::Password);
  m_confirmation->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);

  auto* create = new ZelkButton(QStringLiteral("Create Account"), [this] { createAccount(); },
                                QStringLiteral("person_add"));
  create->setObjectName(QStringLiteral("register-create-account-button"));
  create->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  column->addSpacing(6);
  column->addWidget(create);

  m_message = authLabel(QString(), 13, 500, AuthTextColor::secondary);
  m_message->setObjectName(QStringLiteral("register-message"));
  m_message->setAlignment(Qt::AlignCenter);
  // Stays hidden until the first press, which is how message() tells that there is nothing to
  // report.
  m_message->hide();
  column->addWidget(m_message);

  QPushButton* signIn = authTextButton(QStringLiteral("Already have an account? Sign in"));
  signIn->setObjectName(QStringLiteral("register-sign-in-button"));
  connect(signIn, &QPushButton::clicked, this, [this] {
    if (m_backToSignIn) m_backToSignIn();
  });
  column->addWidget(signIn, 0, Qt::AlignHCenter);

  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, &RegisterScreen::themeChanged);
}

// Blank fields are reported before a mismatch. Name and e-mail are trimmed for the test but the
// password is not, so three spaces count as a password. An empty confirmation is not a blank field
// here: "abc" against "" gives the mismatch message.
void RegisterScreen::createAccount() {
  QString message;
  if (m_displayName->text().trimmed().isEmpty() || m_email->text().trimmed().isEmpty() ||
      m_password->text().isEmpty()) {
    message = QStringLiteral("Complete the required fields.");
  } else if (m_password->text() != m_confirmation->text()) {
    message = QStringLiteral("Passwords do not match.");
  } else {
    message = QStringLiteral("Account creation is not connected yet.");
  }
  m_message->setText(message);
  m_message->show();
}

// Asks whether the label would show if this screen did, so the answer is right even while the
// screen itself is hidden.
QString RegisterScreen::message() const { return m_message->isVisibleTo(this) ? m_message->text() : QString(); }

void RegisterScreen::themeChanged() {
  refreshAuthLabels(this);
  // paintEvent fetches the palette each time, so scheduling a repaint is enough to pick up the new
  // colours.
  update();
}

void RegisterScreen::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const ZelkPalette& palette = ZelkThemeContext::palette();
  paintAuthBackdrop(painter, rect(), palette, false);
  // Painted after the backdrop so that the surface colour tints it.
  painter.fillRect(rect(), withAlpha(palette.surface, 0.55));
}

}  // namespace zelk
