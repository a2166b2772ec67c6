// The deletion review dialog offscreen: its states while the review loads,
// fails or arrives, when "Delete Character" may be pressed, and that every
// other way out answers nothing.
#include "character_session_fixture.h"
#include "core/async/completer.h"
#include "core/async/launch.h"
#include "features/character/application/character_actions.h"
#include "features/character/presentation/character_deletion_review_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace zelk::testing {
namespace {

// Shows the deletion review dialog over a host window and acts as its user: it waits for a state,
// reads the visible labels, presses buttons or keys and looks at the answer. Each test hands
// show() a loader that decides which state the dialog reaches. The dialog runs in a launched
// coroutine that writes `answer` when it closes, so tests poll with waitUntil instead of waiting
// on the call itself.
class CharacterDeletionDialogTest : public CharacterSessionTest {
 protected:
  using Answer = std::optional<CharacterDeletionDecision>;

  // Opens the dialog over a window of its own; `answer` is set once it closes.
  CharacterDeletionReviewDialog* show(CharacterDeletionReviewDialog::Loader loader) {
    host(new QWidget, 900, 600);
    // A fresh slot for each dialog. The coroutine shares ownership, so its late write has
    // somewhere to go even if the fixture has let go of the slot.
    answer = std::make_shared<std::optional<Answer>>();
    // Launched, not waited for: the coroutine ends only when the dialog closes, and the test has
    // yet to press the button that closes it.
    async::launch(ask(window.get(), std::move(loader), answer));
    CharacterDeletionReviewDialog* dialog = nullptr;
    // The dialog appears some time after the launch, so it is searched for until visible. If it
    // never turns up the check fails but the test runs on, and the returned pointer may be null.
    EXPECT_TRUE(waitUntil([&] {
      dialog = window->findChild<CharacterDeletionReviewDialog*>();
      return dialog != nullptr && dialog->isVisible();
    }));
    return dialog;
  }
  // The parameters are taken by value so that the coroutine frame keeps the loader and the slot
  // alive while the dialog is open.
  static QCoro::Task<void> ask(QWidget* context, CharacterDeletionReviewDialog::Loader loader,
                               std::shared_ptr<std::optional<Answer>> answer) {
    *answer = co_await showCharacterDeletionReviewDialog(context, std::move(loader));
  }
  // Joins the texts of the visible labels with this object name. An empty result means the label
  // is missing, hidden or blank, which is how tests tell that a state is not showing.
  static QString shown(QWidget* dialog, const char* name) {
    QStringList texts;
    for (QLabel* label : dialog->findChildren<QLabel*>(QString::fromLatin1(name))) {
      if (label->isVisible()) texts << label->text();
    }
    return texts.join(QLatin1Char('|'));
  }
  static QPushButton* confirm(QWidget* dialog) {
    return dialog->findChild<QPushButton*>(QStringLiteral("character-deletion-confirm"));
  }

  // Two layers: the outer optional is empty while the dialog is open, the inner one is empty when
  // it closed without a decision. Hence `**answer` equals nullopt after a cancel.
  std::shared_ptr<std::optional<Answer>> answer;
};

// Turns a future that the test completes by hand into the task a loader must return, which holds
// the dialog in its loading state for as long as needed.
QCoro::Task<CharacterDeletionReview> pending(SharedFuture<CharacterDeletionReview> review) {
  co_return co_await review;
}
QCoro::Task<CharacterDeletionReview> ready(CharacterDeletionReview review) { co_return review; }

TEST_F(CharacterDeletionDialogTest, ShowsLoadingThenFailureWithDeleteDisabled) {
  Completer<CharacterDeletionReview> review;
  // Counts loader calls, to show later that a resize does not load the review again.
  int loads = 0;
  CharacterDeletionReviewDialog* dialog = show([&loads, future = review.future()] {
    ++loads;
    return pending(future);
  });
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Delete this Character?"));
  EXPECT_EQ(shown(dialog, "character-deletion-loading"), QStringLiteral("Reviewing linked novels…"));
  EXPECT_FALSE(confirm(dialog)->isEnabled());
  // The loader's exception must end up as the dialog's own failure text; "boom" itself is not
  // shown in that label.
  review.completeError(std::make_exception_ptr(StateError(QStringLiteral("boom"))));
  ASSERT_TRUE(waitUntil([&] { return !shown(dialog, "character-deletion-failed").isEmpty(); }));
  EXPECT_EQ(shown(dialog, "character-deletion-failed"), QStringLiteral("Failed to load deletion review."));
  EXPECT_TRUE(shown(dialog, "character-deletion-loading").isEmpty());
  EXPECT_FALSE(confirm(dialog)->isEnabled());
  dialog->resize(dialog->width() + 40, dialog->height());
  drainEvents();
  EXPECT_EQ(loads, 1);
  // A click on the disabled button must leave the dialog open, which the still empty outer answer
  // confirms.
  QTest::mouseClick(confirm(dialog), Qt::LeftButton);
  drainEvents();
  EXPECT_FALSE(answer->has_value());
  QTest::keyClick(dialog, Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return answer->has_value(); }));
  EXPECT_EQ(**answer, std::nullopt);
}

TEST_F(CharacterDeletionDialogTest, WithoutLinkedNovelsDeleteIsOfferedAtOnceAndAnswersUnlink) {
  // An empty review has no linked novels, so no option has to be chosen before Delete is enabled.
  CharacterDeletionReviewDialog* dialog = show([] { return ready({}); });
  ASSERT_TRUE(waitUntil([&] { return confirm(dialog)->isEnabled(); }));
  EXPECT_EQ(shown(dialog, "character-deletion-no-links"),
            QStringLiteral("This character has no Novel links. Nothing will be unlinked."));
  confirm(dialog)->click();
  ASSERT_TRUE(waitUntil([&] { return answer->has_value(); }));
  // The decision is unlink even with nothing to unlink, so callers can tell a confirmed deletion
  // from a cancel.
  EXPECT_EQ(**answer, CharacterDeletionDecision::unlink);
}

TEST_F(CharacterDeletionDialogTest, ListsLinkedNovelsSortedAndWaitsForTheOption) {
  openNewProject();
  const QString id = createCharacter(QStringLiteral("Ada"));
  NovelWorkspaceServices* services = novelWorkspaceServicesOf(*session());
  // Linked in the order b, a, so the sorted list expected below cannot be mere creation order.
  blockingWait(services->linkCreation().create(id, QStringLiteral("novel-b")));
  blockingWait(services->linkCreation().create(id, QStringLiteral("novel-a")));
  const QString projectId = package.projectId();
  ProviderContainer* providers = container.get();
  // Uses the real review of the open project. The loader holds a plain pointer to the container,
  // which must outlive the load.
  CharacterDeletionReviewDialog* dialog = show([providers, projectId, id] {
    return CharacterActions(*providers, projectId).reviewDeletion(id);
  });
  ASSERT_TRUE(waitUntil([&] { return !shown(dialog, "character-deletion-linked-novel").isEmpty(); }));
  EXPECT_EQ(shown(dialog, "character-deletion-linked-heading"),
            QStringLiteral("Linked Novels that reference this character:"));
  EXPECT_EQ(shown(dialog, "character-deletion-linked-novel"), QStringLiteral("novel-a|novel-b"));
  // The review has arrived, but with linked novels Delete stays disabled until the option is
  // chosen.
  EXPECT_FALSE(confirm(dialog)->isEnabled());
  auto* option = dialog->findChild<QRadioButton*>(QStringLiteral("character-deletion-unlink-option"));
  EXPECT_EQ(option->text(), QStringLiteral("Unlink from all listed Novels (keep their content)"));
  EXPECT_FALSE(option->isChecked());
  option->click();
  option->click();  // not toggled off again
  EXPECT_TRUE(option->isChecked());
  EXPECT_TRUE(confirm(dialog)->isEnabled());

  // Cancel answers nothing and deletes nothing.
  dialog->findChild<QPushButton*>(QStringLiteral("character-deletion-cancel"))->click();
  ASSERT_TRUE(waitUntil([&] { return answer->has_value(); }));
  EXPECT_EQ(**answer, std::nullopt);
  EXPECT_EQ(shell(QStringLiteral("SELECT COUNT(*) FROM characters;")), QStringLiteral("1"));
  // Both links must survive the cancel, not only the character row.
  EXPECT_EQ(blockingWait(services->characterDeletion().review(id)).linkedNovelWorkspaceIds.size(), 2);
}

}  // namespace
}  // namespace zelk::testing
