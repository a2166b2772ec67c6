/*
 * Builds the login page, a hero beside the form where there is room, and maps the auth
 * controller's state onto its controls. The watcher drives refresh(), which applies the text
 * scale, disables the controls while a sign-in runs and shows or hides the failure text. Sign In,
 * offline and guest start tasks on the auth controller, whose state comes back to the page through
 * refresh(); the other form buttons call optional callbacks in Actions. updateLayout() alone
 * chooses between wide and narrow, and the hero's mouse events reach moveHeroLogo() through an
 * event filter.
 */
#include "features/auth/presentation/login_screen.h"

#include "core/async/launch_action.h"
#include "core/auth/auth_controller.h"
#include "core/state/provider_watcher.h"
#include "core/theme/theme_mode_menu.h"
#include "design_system/zelk_button.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_logo.h"
#include "design_system/zelk_theme_context.h"
#include "features/auth/presentation/auth_page_style.h"
#include "core/platform/text_scale.h"
#include "features/auth/presentation/login_failure_message.h"
#include "shared/widgets/retire_widget.h"

#include <QAccessible>
#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVariantAnimation>

#include <algorithm>

namespace zelk {

namespace {

const QString kHeroLogoPath = QStringLiteral(":/assets/logos/zelk_talvenor_logo.png");
constexpr int kHeroLogoWidth = 110;
constexpr int kHeroLogoHeight = 140;
// The free space kept on each side of the logo. The offsets computed in eventFilter() reach half
// of it, 6, so the logo is not cut off.
constexpr int kLogoTravel = 12;

bool isValidEmail(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
  return pattern.match(text.trimmed()).hasMatch();
}

// The Google button's icon: a bold "G".
QIcon letterIcon(const QString& letter, const QColor& color) {
  QPixmap pixmap(36, 36);
  // 36 pixels at ratio 2 make an icon of 18 × 18 units, sharp on dense screens. It is set before
  // the painter is opened, so the drawing below counts in those units.
  pixmap.setDevicePixelRatio(2.0);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QFont font = painter.font();
  font.setPixelSize(15);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(color);
  painter.drawText(QRect(0, 0, 18, 18), Qt::AlignCenter, letter);
  return QIcon(pixmap);
}

QLineEdit* field(const QString& objectName, const QString& hint) {
  auto* edit = new QLineEdit();
  edit->setObjectName(objectName);
  edit->setPlaceholderText(hint);
  return edit;
}

QLabel* fieldError(const QString& objectName) {
  QLabel* label = authLabel(QString(), 12, 400, AuthTextColor::danger);
  label->setObjectName(objectName);
  // Hidden explicitly, so it stays hidden when the page is shown and takes no room until
  // validateForm() needs it.
  label->hide();
  return label;
}

}  // namespace

LoginScreen::LoginScreen(ProviderContainer& providers, Actions actions, QWidget* parent)
    : QWidget(parent),
      m_providers(providers),
      m_actions(std::move(actions)),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })) {
  setObjectName(QStringLiteral("login-screen"));

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);

  auto* page = new QWidget();
  auto* centring = new QHBoxLayout(page);
  centring->setContentsMargins(24, 16, 24, 24);
  m_column = new QWidget();
  m_column->setMaximumWidth(kContentMaximumWidth);
  centring->addWidget(m_column);
  auto* column = new QVBoxLayout(m_column);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(24);
  column->addWidget(buildHeader());

  auto* bodyHolder = new QWidget();
  m_body = new QHBoxLayout(bodyHolder);
  m_body->setContentsMargins(0, 0, 0, 0);
  m_body->setSpacing(48);
  m_hero = buildHero();
  m_formHolder = buildForm();
  // Only the hero stretches. The form keeps the fixed width updateLayout() gives it, and the hero
  // takes what is left.
  m_body->addWidget(m_hero, 1);
  m_body->addWidget(m_formHolder, 0, Qt::AlignTop);
  column->addWidget(bodyHolder, 1);
  column->addStretch(0);
  scroll->setWidget(page);

  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, &LoginScreen::themeChanged);
  // Needs the hero and the form in m_body already, as it hides the one and sets the alignment of
  // the other.
  updateLayout();
  // Comes last because refresh() reaches into the header, the form and m_controls, all built
  // above.
  m_watcher->refreshNow();
}

QWidget* LoginScreen::buildHeader() {
  auto* header = new QWidget();
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  m_logoHolder = new QWidget();
  auto* logoLayout = new QHBoxLayout(m_logoHolder);
  logoLayout->setContentsMargins(0, 0, 0, 0);
  // The flag turns true above a scale of about 1.54: at 1.5 the product is 19.5, at 1.6 it is
  // 20.8. applyTextScale() uses the same expression, and the two have to stay alike.
  logoLayout->addWidget(new ZelkLogo(13 * m_textScale > 20));
  row->addWidget(m_logoHolder);
  row->addStretch(1);
  row->addWidget(new ThemeModeMenu(m_providers, 20));
  return header;
}

QWidget* LoginScreen::buildHero() {
  auto* hero = new QWidget();
  hero->setObjectName(QStringLiteral("login-hero"));
  // Without tracking, moves would arrive only while a button is held down.
  hero->setMouseTracking(true);
  hero->installEventFilter(this);
  auto* layout = new QVBoxLayout(hero);
  layout->setContentsMargins(0, 32, 0, 0);
  layout->setSpacing(20);
  m_heroLogo = new QLabel();
  // The logo's 110 × 140 plus 12 on each side gives 134 × 164. The size stays fixed while the logo
  // moves, so the texts below do not shift.
  m_heroLogo->setFixedSize(kHeroLogoWidth + 2 * kLogoTravel, kHeroLogoHeight + 2 * kLogoTravel);
  m_heroLogo->setAlignment(Qt::AlignCenter);
  m_heroLogo->setPixmap(QPixmap(kHeroLogoPath).scaled(kHeroLogoWidth, kHeroLogoHeight, Qt::KeepAspectRatio,
                                                      Qt::SmoothTransformation));
  // Lets moves over the logo reach the hero beneath, whose events the filter watches.
  m_heroLogo->setAttribute(Qt::WA_TransparentForMouseEvents);
  layout->addWidget(m_heroLogo);
  QLabel* heading =
      authLabel(QStringLiteral("Give your stories\na world to live in."), 48, 700, AuthTextColor::primary);
  heading->setObjectName(QStringLiteral("login-hero-heading"));
  layout->addWidget(heading);
  layout->addWidget(authLabel(
      QStringLiteral("Write the novel. Know your characters.\nBuild the world that connects them."), 18, 400,
      AuthTextColor::secondary));
  layout->addWidget(authLabel(QStringLiteral("NOVELS  /  CHARACTERS  /  WORLDS"), 12, 600, AuthTextColor::muted));
  layout->addStretch(1);
  return hero;
}

QWidget* LoginScreen::buildForm() {
  auto* form = new QWidget();
  form->setObjectName(QStringLiteral("login-form"));
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(0, 24, 0, 0);
  layout->setSpacing(6);

  layout->addWidget(authLabel(QStringLiteral("Welcome back"), 30, 700, AuthTextColor::primary));
  layout->addWidget(authLabel(QStringLiteral("A place for your next chapter."), 14, 400, AuthTextColor::secondary));
  layout->addSpacing(18);

  layout->addWidget(authLabel(QStringLiteral("Email"), 13, 600, AuthTextColor::secondary));
  m_email = field(QStringLiteral("login-email-field"), QStringLiteral("you@example.com"));
  m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
  layout->addWidget(m_email);
  m_emailError = fieldError(QStringLiteral("login-email-error"));
  layout->addWidget(m_emailError);
  layout->addSpacing(8);

  layout->addWidget(authLabel(QStringLiteral("Password"), 13, 600, AuthTextColor::secondary));
  m_password = field(QStringLiteral("login-password-field"), QStringLiteral("Your password"));
  m_password->setEchoMode(QLineEdit::Password);
  m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
  // Created with an empty icon; themeChanged(), called at the end of this method, sets the icon
  // and the tooltip.
  m_passwordToggle = m_password->addAction(QIcon(), QLineEdit::TrailingPosition);
  m_passwordToggle->setObjectName(QStringLiteral("login-password-toggle"));
  connect(m_passwordToggle, &QAction::triggered, this, &LoginScreen::togglePasswordHidden);
  layout->addWidget(m_password);
  m_passwordError = fieldError(QStringLiteral("login-password-error"));
  layout->addWidget(m_passwordError);
  // Return in the email field moves on to the password, and Return there submits. qOverload<>()
  // picks the setFocus() that takes no argument.
  connect(m_email, &QLineEdit::returnPressed, m_password, qOverload<>(&QWidget::setFocus));
  connect(m_password, &QLineEdit::returnPressed, this, &LoginScreen::submit);

  QPushButton* forgot = authTextButton(QStringLiteral("Forgot password?"));
  forgot->setObjectName(QStringLiteral("login-forgot-password-button"));
  connect(forgot, &QPushButton::clicked, this, [this] {
    // Each callback in Actions may be empty, and its button then does nothing.
    if (m_actions.forgotPassword) m_actions.forgotPassword();
  });
  layout->addWidget(forgot, 0, Qt::AlignRight);

  m_signIn = new ZelkButton(QStringLiteral("Sign In"), [this] { submit(); });
  m_signIn->setObjectName(QStringLiteral("login-sign-in-button"));
  m_signIn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  layout->addWidget(m_signIn);

  m_failure = authLabel(QString(), 13, 500, AuthTextColor::danger);
  m_failure->setObjectName(QStringLiteral("login-failure-message"));
  m_failure->setAccessibleDescription(QStringLiteral("live region"));
  m_failure->hide();
  layout->addSpacing(4);
  layout->addWidget(m_failure);
  layout->addSpacing(10);

  auto* providers = new QHBoxLayout();
  providers->setSpacing(12);
  QPushButton* google = authOutlinedButton(QStringLiteral("Google"));
  google->setObjectName(QStringLiteral("login-google-button"));
  connect(google, &QPushButton::clicked, this, [this] {
    if (m_actions.google) m_actions.google();
  });
  QPushButton* github = authOutlinedButton(QStringLiteral("GitHub"));
  github->setObjectName(QStringLiteral("login-github-button"));
  connect(github, &QPushButton::clicked, this, [this] {
    if (m_actions.github) m_actions.github();
  });
  providers->addWidget(google);
  providers->addWidget(github);
  layout->addLayout(providers);
  QLabel* note = authLabel(QStringLiteral("Use a connected provider to continue."), 13, 400, AuthTextColor::muted);
  note->setAlignment(Qt::AlignCenter);
  layout->addWidget(note);
  layout->addSpacing(12);

  m_divider = new QWidget();
  m_divider->setObjectName(QStringLiteral("login-divider"));
  m_divider->setFixedHeight(1);
  // Makes the plain widget paint the background colour that themeChanged() puts in its style
  // sheet.
  m_divider->setAttribute(Qt::WA_StyledBackground);
  layout->addWidget(m_divider);
  layout->addSpacing(12);

  layout->addWidget(authLabel(QStringLiteral("Start without an account"), 15, 600, AuthTextColor::primary));
  layout->addWidget(authLabel(QStringLiteral("Keep writing with local access."), 13, 400, AuthTextColor::secondary));
  layout->addSpacing(6);
  QPushButton* offline = authOutlinedButton(QStringLiteral("Work Offline"));
  offline->setObjectName(QStringLiteral("login-offline-button"));
  connect(offline, &QPushButton::clicked, this, [this] {
    // Neither this nor the guest button looks at the form, so both work with empty or invalid
    // fields.
    async::launchAction(this, QStringLiteral("Work offline"),
                        m_providers.notifier(authControllerProvider)->continueOffline());
  });
  layout->addWidget(offline);
  QPushButton* guest = authTextButton(QStringLiteral("Continue as Guest"));
  guest->setObjectName(QStringLiteral("login-guest-button"));
  connect(guest, &QPushButton::clicked, this, [this] {
    async::launchAction(this, QStringLiteral("Continue as guest"),
                        m_providers.notifier(authControllerProvider)->continueAsGuest());
  });
  layout->addWidget(guest);
  layout->addSpacing(8);

  auto* registerRow = new QHBoxLayout();
  registerRow->addStretch(1);
  registerRow->addWidget(authLabel(QStringLiteral("New here?"), 13, 400, AuthTextColor::secondary));
  QPushButton* create = authTextButton(QStringLiteral("Create account"));
  create->setObjectName(QStringLiteral("login-create-account-button"));
  connect(create, &QPushButton::clicked, this, [this] {
    if (m_actions.createAccount) m_actions.createAccount();
  });
  registerRow->addWidget(create);
  registerRow->addStretch(1);
  layout->addLayout(registerRow);

  // What refresh() disables while a sign-in is running. A new control that must not be used during
  // that time belongs in this list.
  m_controls = {m_email, m_password, forgot, m_signIn, google, github, offline, guest, create};
  // These three, the password toggle and the divider have to be set before themeChanged() runs,
  // since it dereferences them.
  m_google = google;
  m_github = github;
  m_offline = offline;
  themeChanged();
  return form;
}

// Both conditions must hold. The second allows scales up to 1.5, where 16 becomes 24; beyond that
// even a very wide window gets the narrow layout.
bool LoginScreen::isWideLayout(int width, double textScale) {
  return width >= kWideMinimumWidth && 16 * textScale <= 24;
}

void LoginScreen::applyTextScale(double scale) {
  // refresh() passes the scale on every run, so an unchanged one must not rebuild the logo.
  if (scale == m_textScale) return;
  m_textScale = scale;
  // The header shows only the mark when scaled text would crowd the name.
  QLayoutItem* old = m_logoHolder->layout()->takeAt(0);
  retireWidget(old->widget());
  // takeAt() hands the layout item to the caller, and deleting the item does not delete its
  // widget; that is why the widget is retired separately.
  delete old;
  m_logoHolder->layout()->addWidget(new ZelkLogo(13 * m_textScale > 20));
  updateLayout();
}

// Runs after construction, on each resize and when the text scale changes. It writes m_wide, which
// paintEvent() also reads.
void LoginScreen::updateLayout() {
  m_wide = isWideLayout(width(), m_textScale);
  m_hero->setVisible(m_wide);
  if (m_wide) {
    m_formHolder->setFixedWidth(kWideFormWidth);
    m_body->setAlignment(m_formHolder, Qt::AlignTop);
  } else {
    // The page's side margins are 24 each.
    m_formHolder->setFixedWidth(std::clamp(width() - 48, 0, kNarrowFormMaximumWidth));
    m_body->setAlignment(m_formHolder, Qt::AlignTop | Qt::AlignHCenter);
  }
  // The backdrop depends on m_wide as well, so it has to be repainted.
  update();
}

void LoginScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateLayout();
}

// Renews what has a colour baked in: label sheets, icons and the divider. It also sets the
// toggle's icon and tooltip from m_passwordHidden, which lets togglePasswordHidden() reuse it.
void LoginScreen::themeChanged() {
  refreshAuthLabels(this);
  const ZelkPalette& palette = ZelkThemeContext::palette();
  // The letter is drawn into a pixmap in a fixed colour, so a new theme needs a new icon.
  m_google->setIcon(letterIcon(QStringLiteral("G"), palette.textPrimary));
  m_github->setIcon(ZelkIcons::icon(QStringLiteral("code"), palette.textPrimary, 18));
  m_offline->setIcon(ZelkIcons::icon(QStringLiteral("folder"), palette.textPrimary, 18));
  m_passwordToggle->setIcon(ZelkIcons::icon(m_passwordHidden ? QStringLiteral("visibility")
                                                             : QStringLiteral("visibility_off"),
                                            palette.textSecondary, 18));
  m_passwordToggle->setToolTip(m_passwordHidden ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
  m_divider->setStyleSheet(QStringLiteral("background-color: %1;").arg(palette.divider.name(QColor::HexArgb)));
  update();
}

void LoginScreen::togglePasswordHidden() {
  m_passwordHidden = !m_passwordHidden;
  m_password->setEchoMode(m_passwordHidden ? QLineEdit::Password : QLineEdit::Normal);
  themeChanged();
}

// Copies the watched state onto the page. It can run many times for one sign-in, so each step sets
// its result outright and does not build on the last run.
void LoginScreen::refresh() {
  applyTextScale(m_watcher->watch(textScaleFactorProvider));
  const AsyncValue<AuthSession> state = m_watcher->watch(authControllerProvider);
  // Kept as a member because submit() checks it too.
  m_loading = state.isLoading();
  for (QWidget* control : m_controls) control->setEnabled(!m_loading);
  m_signIn->setText(m_loading ? QStringLiteral("Signing in…") : QStringLiteral("Sign In"));
  // A new attempt keeps the previous failure on screen until a session arrives.
  const bool showFailure = state.hasError() && !state.isData();
  const QString message = showFailure ? loginFailureMessage(state.errorOrNull()) : QString();
  // Must be worked out before the label is changed below, as it compares the new state with what
  // the label still shows.
  const bool changed = message != m_failure->text() || showFailure != m_failure->isVisibleTo(this);
  m_failure->setText(message);
  m_failure->setVisible(showFailure);
  // Screen readers are alerted only when the failure appears or its text changes, so a refresh for
  // another reason, such as a new text scale, does not repeat it.
  if (showFailure && changed) {
    QAccessibleEvent alert(m_failure, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
  }
}

// Checks both fields before returning, so that two mistakes show two messages at once. A field
// that has become valid loses its message on the next attempt.
bool LoginScreen::validateForm() {
  const bool emailValid = isValidEmail(m_email->text());
  m_emailError->setText(emailValid ? QString() : QStringLiteral("Enter a valid email address."));
  m_emailError->setVisible(!emailValid);
  // The password is not trimmed, so one made of blanks counts as entered.
  const bool passwordValid = !m_password->text().isEmpty();
  m_passwordError->setText(passwordValid ? QString() : QStringLiteral("Enter your password."));
  m_passwordError->setVisible(!passwordValid);
  return emailValid && passwordValid;
}

void LoginScreen::submit() {
  // Stops a second attempt from starting while one is running, whichever way submit() is called.
  if (m_loading) return;
  if (!validateForm()) return;
  // The credentials serve only the check above and the platform's autofill.
  async::launchAction(this, QStringLiteral("Sign in"), m_providers.notifier(authControllerProvider)->login());
}

bool LoginScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_hero) {
    if (event->type() == QEvent::MouseMove) {
      const QPointF position = static_cast<QMouseEvent*>(event)->position();
      // Maps a position in the hero to an offset from -6 to 6: 0 gives -6, 300 gives 0, and 600 or
      // more gives 6. Both axes use the same 600, whatever the hero's size.
      const auto axis = [](double value) { return std::clamp(value / 600.0 - 0.5, -0.5, 0.5) * kLogoTravel; };
      moveHeroLogo(QPointF(axis(position.x()), axis(position.y())));
    } else if (event->type() == QEvent::Leave) {
      // When the pointer leaves, the logo glides back to its resting place at (0, 0).
      moveHeroLogo(QPointF());
    }
  }
  // The events are only observed: they go on to the base class and still reach the hero.
  return QWidget::eventFilter(watched, event);
}

void LoginScreen::moveHeroLogo(QPointF target) {
  auto* animation = new QVariantAnimation(this);
  animation->setDuration(260);
  animation->setEasingCurve(QEasingCurve::OutCubic);
  // Starts from the offset last shown, not from the resting place, so a new target does not make
  // the logo jump back first.
  animation->setStartValue(m_logoOffset);
  animation->setEndValue(target);
  connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    m_logoOffset = value.toPointF();
    const int dx = qRound(m_logoOffset.x());
    const int dy = qRound(m_logoOffset.y());
    // Left and right always add up to 24, as do top and bottom, so the logo's area keeps its size
    // and only moves. With dx = 6 the margins are 18 on the left and 6 on the right.
    m_heroLogo->setContentsMargins(kLogoTravel + dx, kLogoTravel + dy, kLogoTravel - dx, kLogoTravel - dy);
  });
  // Each call creates its own animation, which deletes itself when it ends.
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void LoginScreen::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const ZelkPalette& palette = ZelkThemeContext::palette();
  // The lighter veil is used only when the layout is wide and the theme is dark; a narrow dark
  // page gets the same veil as a light one, in its own page colour.
  paintAuthBackdrop(painter, rect(), palette, m_wide && ZelkThemeContext::theme().colorScheme.dark);
}

}  // namespace zelk
