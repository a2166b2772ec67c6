/*
 * Shows a character's deletion review and turns it into an optional decision. The constructor
 * builds the frame with a busy bar and starts load(), which later swaps the body for either the
 * failure text or the review. Both outcomes go through setDecision(), which ties the Delete button
 * to m_decision, so the dialog can be accepted only with a decision in hand.
 * showCharacterDeletionReviewDialog() wraps all this into one awaitable answer.
 */
#include "features/character/presentation/character_deletion_review_dialog.h"

#include "core/async/launch_action.h"
#include "core/platform/modal_dialog.h"
#include "design_system/zelk_qt_style.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

QLabel* bodyText(const QString& text, const QString& name) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  label->setWordWrap(true);
  return label;
}

}  // namespace

CharacterDeletionReviewDialog::CharacterDeletionReviewDialog(Loader loader, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("character-deletion-review-dialog"));
  setWindowTitle(QStringLiteral("Delete this Character?"));
  setMinimumWidth(420);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 16);
  layout->setSpacing(16);
  auto* title = new QLabel(QStringLiteral("Delete this Character?"));
  title->setObjectName(QStringLiteral("character-deletion-title"));
  setTextRole(title, ZelkTextRole::titleLarge);
  layout->addWidget(title);

  m_body = new QWidget;
  m_bodyLayout = new QVBoxLayout(m_body);
  m_bodyLayout->setContentsMargins(0, 0, 0, 0);
  m_bodyLayout->setSpacing(8);
  auto* progress = new QProgressBar;
  progress->setObjectName(QStringLiteral("character-deletion-progress"));
  // An equal minimum and maximum of 0 turns the bar into a busy indicator, since the loading has
  // no measurable progress.
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setMaximumHeight(6);
  m_bodyLayout->addWidget(progress);
  m_bodyLayout->addWidget(
      bodyText(QStringLiteral("Reviewing linked novels…"), QStringLiteral("character-deletion-loading")));
  layout->addWidget(m_body, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("character-deletion-cancel"));
  setButtonVariant(cancel, QStringLiteral("text"));
  m_delete = new QPushButton(QStringLiteral("Delete Character"));
  m_delete->setObjectName(QStringLiteral("character-deletion-confirm"));
  setButtonVariant(m_delete, QStringLiteral("filled"));
  m_delete->setEnabled(false);
  // Enter must not delete: no button is the default.
  for (QPushButton* button : {cancel, m_delete}) {
    // QDialog makes its push buttons auto-default, so clearing the default flag alone would still
    // let Enter press whichever button has the focus.
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  buttons->addWidget(cancel);
  buttons->addWidget(m_delete);
  layout->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_delete, &QPushButton::clicked, this, [this] {
    // Keeps the rule that an accepted dialog has a decision, whatever state the button is in.
    if (m_decision) accept();
  });

  // This stays last: a QCoro task runs at once up to its first suspension, so load() may reach
  // showReview() before the constructor returns, and that needs m_body, m_bodyLayout and m_delete.
  async::launchAction(this, QStringLiteral("Load review"),
                      load(QPointer<CharacterDeletionReviewDialog>(this), std::move(loader)));
}

// Static, with a guarded pointer instead of `this`, because the dialog can be closed and destroyed
// while the loader is still running.
QCoro::Task<void> CharacterDeletionReviewDialog::load(QPointer<CharacterDeletionReviewDialog> self, Loader loader) {
  CharacterDeletionReview review;
  bool failed = false;
  try {
    review = co_await loader();
  } catch (...) {
    // Only the fact of a failure is kept: whatever was thrown, showFailure() displays the same
    // text.
    failed = true;
  }
  if (!self) co_return;
  if (failed) {
    self->showFailure();
  } else {
    self->showReview(review);
  }
}

void CharacterDeletionReviewDialog::showFailure() {
  // Only direct children are listed, because deleting one also deletes its descendants, and a
  // recursive list would then hold dangling pointers. The layout is no widget, so it survives for
  // the new content.
  for (QWidget* child : m_body->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
  m_bodyLayout->addWidget(
      bodyText(QStringLiteral("Failed to load deletion review."), QStringLiteral("character-deletion-failed")));
  // Without a review there is no decision, so Delete stays disabled and the dialog can only be
  // dismissed.
  setDecision(std::nullopt);
}

void CharacterDeletionReviewDialog::showReview(const CharacterDeletionReview& review) {
  for (QWidget* child : m_body->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
  if (review.linkedNovelWorkspaceIds.isEmpty()) {
    m_bodyLayout->addWidget(bodyText(QStringLiteral("This character has no Novel links. Nothing will be unlinked."),
                                     QStringLiteral("character-deletion-no-links")));
    // With an empty list there is nothing to choose: unlink is set here, the button is enabled,
    // and a click accepts with that value.
    setDecision(CharacterDeletionDecision::unlink);
    return;
  }
  m_bodyLayout->addWidget(bodyText(QStringLiteral("Linked Novels that reference this character:"),
                                   QStringLiteral("character-deletion-linked-heading")));
  for (const QString& novel : review.linkedNovelWorkspaceIds) {
    QLabel* line = bodyText(novel, QStringLiteral("character-deletion-linked-novel"));
    line->setContentsMargins(16, 0, 0, 0);
    m_bodyLayout->addWidget(line);
  }
  auto* option = new QRadioButton(QStringLiteral("Unlink from all listed Novels (keep their content)"));
  option->setObjectName(QStringLiteral("character-deletion-unlink-option"));
  // A lone radio button would toggle off again; in an exclusive group the
  // chosen option stays chosen.
  auto* group = new QButtonGroup(option);
  // The group is a child of the option, so both go together when the body is cleared.
  group->addButton(option);
  connect(option, &QRadioButton::toggled, this, [this](bool checked) {
    if (checked) setDecision(CharacterDeletionDecision::unlink);
  });
  m_bodyLayout->addWidget(option);
  // With linked novels the user has to pick the option first; its toggled signal then sets the
  // decision.
  setDecision(std::nullopt);
}

void CharacterDeletionReviewDialog::setDecision(std::optional<CharacterDeletionDecision> decision) {
  m_decision = decision;
  m_delete->setEnabled(m_decision.has_value());
}

QCoro::Task<std::optional<CharacterDeletionDecision>> showCharacterDeletionReviewDialog(
    QWidget* context, CharacterDeletionReviewDialog::Loader loader) {
  auto* dialog = new CharacterDeletionReviewDialog(std::move(loader), context != nullptr ? context->window() : nullptr);
  using Decision = std::optional<CharacterDeletionDecision>;
  // The decision is read only for an Accepted result; any other result gives none, even if the
  // option had been chosen before Cancel.
  const SharedFuture<Decision> closed = dialogAnswer<Decision>(
      dialog, [dialog](int result) { return result == QDialog::Accepted ? dialog->decision() : std::nullopt; },
      std::nullopt);
  co_return co_await closed;
}

}  // namespace zelk
