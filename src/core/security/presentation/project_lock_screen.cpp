/*
 * Shows the passphrase form of a locked project and runs the unlock action it was given. The
 * button and the Return key both lead to submit, which marks the screen busy and launches
 * runUnlock. That coroutine awaits the action, then ends the busy state and, on success, empties
 * the field. The screen may be destroyed while the action is pending, so the coroutine is static
 * and reaches the widget through a QPointer. The reveal action and theme changes share one restyle
 * step.
 */
#include "core/security/presentation/project_lock_screen.h"

#include "core/async/launch.h"
#include "design_system/zelk_app_bar.h"
#include "design_system/zelk_centred_column.h"
#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_theme_context.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

constexpr int kColumnWidth = 360;

}  // namespace

ProjectLockScreen::ProjectLockScreen(const QString& projectName, std::optional<QString> message, UnlockAction unlock,
                                     QWidget* parent)
    : QWidget(parent), m_unlock(std::move(unlock)) {
  setObjectName(QStringLiteral("project-lock-screen"));
  // A QWidget subclass does not paint a style sheet background without this attribute.
  setAttribute(Qt::WA_StyledBackground);
  setSurfaceRole(this, QStringLiteral("canvas"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(new ZelkAppBar(QStringLiteral("Proyek Terkunci"), this));

  auto* centred = new ZelkCentredColumn(kColumnWidth, 24, this);
  outer->addWidget(centred, 1);
  QWidget* column = centred->content();
  QVBoxLayout* layout = centred->column();
  layout->setSpacing(16);

  layout->addWidget(new ZelkIconView(ZelkIcons::kLock, 48, [](const ZelkPalette& p) { return p.accent; }, column),
                    0, Qt::AlignHCenter);

  m_heading = new QLabel(column);
  m_heading->setObjectName(QStringLiteral("project-lock-heading"));
  m_heading->setAlignment(Qt::AlignCenter);
  m_heading->setWordWrap(true);
  setTextRole(m_heading, ZelkTextRole::titleLarge);
  layout->addWidget(m_heading);

  auto* fieldColumn = new QVBoxLayout;
  fieldColumn->setSpacing(6);
  auto* label = new QLabel(QStringLiteral("Passphrase"), column);
  setTextRole(label, ZelkTextRole::labelLarge);
  fieldColumn->addWidget(label);
  m_field = new QLineEdit(column);
  m_field->setObjectName(QStringLiteral("project-lock-passphrase"));
  // Needs m_field, so it comes right after the field is created; it sets the echo mode and the
  // input hints together.
  setObscured(true);
  // One bullet per character, whatever the style would pick.
  m_field->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
  label->setBuddy(m_field);
  // The icon is empty for now; restyle sets it once the palette and the obscured state are known.
  m_reveal = m_field->addAction(QIcon(), QLineEdit::TrailingPosition);
  m_reveal->setObjectName(QStringLiteral("project-lock-reveal"));
  connect(m_reveal, &QAction::triggered, this, &ProjectLockScreen::toggleObscured);
  connect(m_field, &QLineEdit::returnPressed, this, &ProjectLockScreen::submit);
  fieldColumn->addWidget(m_field);
  layout->addLayout(fieldColumn);

  m_message = new QLabel(column);
  m_message->setObjectName(QStringLiteral("project-lock-message"));
  m_message->setWordWrap(true);
  setTextRole(m_message, ZelkTextRole::bodyMedium);
  layout->addWidget(m_message);

  m_button = new QPushButton(column);
  m_button->setObjectName(QStringLiteral("project-lock-submit"));
  setButtonVariant(m_button, QStringLiteral("filled"));
  connect(m_button, &QPushButton::clicked, this, &ProjectLockScreen::submit);
  layout->addWidget(m_button);

  // The setters write to the heading, message and button, so they run only after all three exist.
  // From here on, later updates take the same path as the first values.
  setProjectName(projectName);
  setMessage(message);
  setBusy(false);
  const auto restyle = [this] {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    // The icon shows what a click will do: the visibility icon while the text is hidden, the
    // crossed state's icon while it is shown.
    m_reveal->setIcon(
        ZelkIcons::icon(m_obscured ? ZelkIcons::kVisibility : ZelkIcons::kVisibilityOff, palette.textSecondary, 20));
    m_message->setStyleSheet(QStringLiteral("color: %1;").arg(dangerText(palette).name()));
  };
  restyle();
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, restyle);
  // Connected after toggleObscured on the same signal. Qt calls slots in the order of connection,
  // so restyle already sees the flipped m_obscured; the other way round the icon would lag one
  // click behind.
  connect(m_reveal, &QAction::triggered, this, restyle);
}

void ProjectLockScreen::setProjectName(const QString& projectName) {
  m_heading->setText(projectName + QStringLiteral(" terkunci"));
}

void ProjectLockScreen::setMessage(const std::optional<QString>& message) {
  m_message->setText(message.value_or(QString()));
  // Without a message the label is hidden, so it takes no room in the layout. An empty text that
  // is present still shows the label.
  m_message->setVisible(message.has_value());
}

void ProjectLockScreen::toggleObscured() { setObscured(!m_obscured); }

void ProjectLockScreen::setObscured(bool obscured) {
  m_obscured = obscured;
  m_field->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
  // Shown or not, input methods must neither learn nor suggest the
  // passphrase; the echo mode alone drops these hints for visible text.
  Qt::InputMethodHints hints = Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
  if (obscured) hints |= Qt::ImhHiddenText;
  m_field->setInputMethodHints(hints);
}

void ProjectLockScreen::setBusy(bool busy) {
  m_busy = busy;
  m_button->setText(busy ? QStringLiteral("Memeriksa…") : QStringLiteral("Buka Proyek"));
  m_button->setEnabled(!busy);
}

void ProjectLockScreen::submit() {
  // Return in the field still arrives while the button is disabled, so the busy flag is what stops
  // a second unlock from starting. Without an action, submitting does nothing.
  if (!m_unlock || m_busy) return;
  // Set before the launch, because the coroutine may finish at once and its own setBusy(false)
  // must come last.
  setBusy(true);
  async::launch(runUnlock(QPointer<ProjectLockScreen>(this), m_unlock, m_field->text()));
}

// Takes the action and the passphrase by value so that both live in the coroutine frame. If the
// screen is destroyed during the wait, m_unlock goes with it, but this copy keeps the callable and
// its captures alive.
QCoro::Task<void> ProjectLockScreen::runUnlock(QPointer<ProjectLockScreen> self, UnlockAction unlock,
                                               QString passphrase) {
  bool unlocked = false;
  try {
    unlocked = co_await unlock(passphrase);
  } catch (...) {
    // A failed action must not leave the screen stuck in its busy state. The error then goes on to
    // whatever launched the coroutine, and the typed passphrase stays in the field.
    if (self) self->setBusy(false);
    throw;
  }
  // The action itself may have led to the screen being closed, so self is checked again after the
  // wait.
  if (!self) co_return;
  self->setBusy(false);
  // After a wrong passphrase the text stays, so the user can correct it instead of typing it all
  // again.
  if (unlocked) self->m_field->clear();
}

}  // namespace zelk
