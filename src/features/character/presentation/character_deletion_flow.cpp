/*
 * Runs one character's deletion as a single coroutine. The review dialog gets a loader rather than
 * a finished review, so it can open before the data is there. Its answer either ends the run or
 * supplies the decision that deleteCharacter needs. A review that fails to load is handled inside
 * the dialog; only a failed deletion gets as far as the notice here.
 */
#include "features/character/presentation/character_deletion_flow.h"

#include "core/async/launch_action.h"
#include "design_system/notice_host.h"
#include "features/character/application/character_actions.h"
#include "features/character/presentation/character_deletion_review_dialog.h"

#include <QPointer>
#include <QWidget>

namespace zelk {

namespace {

// The ids are taken by value so that the coroutine's frame owns them while it is suspended;
// `actions` lives in that frame too, until the review is back.
QCoro::Task<CharacterDeletionReview> review(ProviderContainer* providers, QString projectId, QString characterId) {
  CharacterActions actions(*providers, projectId);
  co_return co_await actions.reviewDeletion(characterId);
}

QCoro::Task<void> run(QPointer<QWidget> context, ProviderContainer* providers, QString projectId,
                      QString characterId) {
  const CharacterDeletionReviewDialog::Loader loader = [providers, projectId, characterId] {
    return review(providers, projectId, characterId);
  };
  const std::optional<CharacterDeletionDecision> decision =
      co_await showCharacterDeletionReviewDialog(context.data(), loader);
  if (!decision) co_return;
  // The window outlives the workspace page that asked.
  QPointer<QWidget> window = context ? context->window() : nullptr;
  try {
    CharacterActions actions(*providers, projectId);
    co_await actions.deleteCharacter(characterId, *decision);
  } catch (const std::exception& error) {
    // The window may have been destroyed during the deletion, in which case `window` reads null
    // and the failure is not shown.
    NoticeHost* notices = window ? NoticeHost::of(window) : nullptr;
    if (notices != nullptr) {
      notices->show(QStringLiteral("Could not delete character: ") + async::failureMessage(std::current_exception()));
    }
  }
}

}  // namespace

void deleteCharacterWithReview(QWidget* context, ProviderContainer& providers, const QString& projectId,
                               const QString& characterId) {
  async::launchAction(context, QStringLiteral("Delete character"),
                      run(QPointer<QWidget>(context), &providers, projectId, characterId));
}

}  // namespace zelk
