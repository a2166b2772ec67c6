// The archive option dialogs and the linked-characters card offscreen.
#include "narrative/narrative_fixture.h"

#include "core/async/completer.h"
#include "core/async/launch.h"
#include "features/novel_workspaces/presentation/workspace_archive_dialogs.h"
#include "features/novel_workspaces/presentation/workspace_projection_card.h"
#include "support/async/wait_until.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

namespace zelk::testing {
namespace {

// Runs a dialog's coroutine and keeps its answer.
template <typename T>
struct Answer {
  // Separates "not answered yet" from "cancelled", which both leave the value empty.
  bool done = false;
  std::optional<T> value;
};

// Both arguments are taken by value, so the coroutine's frame owns the dialog's task and a share
// of the answer for as long as it runs, even if the test returns early.
template <typename T>
QCoro::Task<void> keep(QCoro::Task<std::optional<T>> task, std::shared_ptr<Answer<T>> answer) {
  answer->value = co_await std::move(task);
  // Set after the value, so a test that has waited for it can read the value at once.
  answer->done = true;
}

// Visibility is asked relative to the root, so labels of a hidden state are left out whether or
// not the root itself is on screen.
QStringList shownTexts(QWidget* root) {
  QStringList texts;
  for (QLabel* label : root->findChildren<QLabel*>()) {
    if (label->isVisibleTo(root) && !label->text().isEmpty()) texts << label->text();
  }
  return texts;
}

// Ids count from 1: projectionWith(1) holds link l1 to character c1, and projectionWith(0) is an
// empty projection. The character ids never equal "n1", which the link's constructor would refuse.
WorkspaceProjection projectionWith(int links) {
  std::vector<NovelCharacterLink> list;
  const DateTime at = DateTime::utcFromFields(2026, 1, 1);
  for (int i = 1; i <= links; ++i) {
    list.emplace_back(QStringLiteral("l%1").arg(i), QStringLiteral("n1"), QStringLiteral("c%1").arg(i),
                      QStringLiteral("c%1").arg(i), LinkMode::reference, QStringLiteral("Character"),
                      QStringLiteral("visible"), at, at);
  }
  return WorkspaceProjection(QStringLiteral("n1"), std::move(list));
}

class ArchiveDialogsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Destroying the host destroys the dialogs and cards parented to it; the events still queued
    // are run after that, before the next test.
    host.reset();
    drainEvents();
  }
  template <typename T = QWidget>
  T* find(const QString& name) {
    // Widgets given to deleteLater stay in the tree until this event is delivered. Without it a
    // closed dialog could be found in place of a new one with the same object name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return host->findChild<T*>(name);
  }
  // Parent of the dialogs and owner of the cards, which the tests create with a plain new and do
  // not delete.
  std::unique_ptr<QWidget> host = [] {
    auto widget = std::make_unique<QWidget>();
    widget->resize(800, 600);
    widget->show();
    return widget;
  }();
};

TEST_F(ArchiveDialogsTest, ExportDialogEnablesExportOnlyAfterAChoiceAndCancelGivesNothing) {
  auto cancelled = std::make_shared<Answer<WorkspaceExportOptions>>();
  async::launch(keep(showWorkspaceExportOptionsDialog(host.get()), cancelled));
  // Gives the launched coroutine the event turns it may need before the dialog is looked up.
  drainEvents();
  auto* dialog = find<WorkspaceExportOptionsDialog>(QStringLiteral("workspace-export-options-dialog"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Export novel workspace"));
  find<QPushButton>(QStringLiteral("workspace-export-cancel"))->click();
  ASSERT_TRUE(waitUntil([&] { return cancelled->done; }));
  // Done with an empty value is how a cancelled dialog answers.
  EXPECT_FALSE(cancelled->value.has_value());

  auto chosen = std::make_shared<Answer<WorkspaceExportOptions>>();
  async::launch(keep(showWorkspaceExportOptionsDialog(host.get()), chosen));
  drainEvents();
  auto* confirm = find<QPushButton>(QStringLiteral("workspace-export-confirm"));
  ASSERT_NE(confirm, nullptr);
  // No representation is chosen in advance, so the user has to pick one before exporting.
  EXPECT_FALSE(confirm->isEnabled());
  // The radio buttons carry the names of the options as object names, which is how the tests find
  // them.
  for (const char* value : {"referenceManifest", "embeddedSnapshot", "fork"}) {
    EXPECT_NE(find<QRadioButton>(QString::fromLatin1(value)), nullptr) << value;
  }
  find<QRadioButton>(QStringLiteral("embeddedSnapshot"))->click();
  EXPECT_TRUE(confirm->isEnabled());
  confirm->click();
  ASSERT_TRUE(waitUntil([&] { return chosen->done; }));
  ASSERT_TRUE(chosen->value.has_value());
  EXPECT_EQ(chosen->value->representation, WorkspaceCharacterRepresentation::embeddedSnapshot);
}

TEST_F(ArchiveDialogsTest, ImportDialogReadsTheRepresentationOnceAndShowsEachState) {
  // Left open until the test completes it, which holds the dialog in its reading state long enough
  // to be checked.
  Completer<std::optional<QString>> pending;
  // Counts the runs of the reader; the dialog must ask once for all the states it shows.
  int asked = 0;
  auto answer = std::make_shared<Answer<WorkspaceImportOptions>>();
  async::launch(keep(showWorkspaceImportOptionsDialog(host.get(),
                                                      [&]() -> QCoro::Task<std::optional<QString>> {
                                                        ++asked;
                                                        co_return co_await pending.future();
                                                      }),
                     answer));
  drainEvents();
  auto* dialog = find<WorkspaceImportOptionsDialog>(QStringLiteral("workspace-import-options-dialog"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(shownTexts(dialog).contains(QStringLiteral("Reading archive…")));
  auto* confirm = find<QPushButton>(QStringLiteral("workspace-import-confirm"));
  EXPECT_FALSE(confirm->isEnabled());
  // An empty answer is no failure: the archive was read but declares no representation.
  pending.complete(std::nullopt);
  ASSERT_TRUE(waitUntil([&] { return find<QLabel>(QStringLiteral("representation-label"))->isVisibleTo(dialog); }));
  EXPECT_EQ(find<QLabel>(QStringLiteral("representation-label"))->text(), QStringLiteral("Not declared"));
  EXPECT_EQ(asked, 1);
  find<QRadioButton>(QStringLiteral("adoptExistingLinks"))->click();
  // Clicking a disabled button does nothing, so the answer awaited below also proves that the
  // import became possible.
  confirm->click();
  ASSERT_TRUE(waitUntil([&] { return answer->done; }));
  ASSERT_TRUE(answer->value.has_value());
  EXPECT_EQ(answer->value->collision, WorkspaceImportCollisionChoice::adoptExistingLinks);

  auto failed = std::make_shared<Answer<WorkspaceImportOptions>>();
  async::launch(keep(showWorkspaceImportOptionsDialog(host.get(),
                                                      []() -> QCoro::Task<std::optional<QString>> {
                                                        throw StateError(QStringLiteral("bad"));
                                                        // Not reached, but the co_return makes the lambda a
                                                        // coroutine. The error is then kept in the task and
                                                        // thrown when the dialog awaits it, instead of at
                                                        // the call.
                                                        co_return std::nullopt;
                                                      }),
                     failed));
  ASSERT_TRUE(waitUntil([&] {
    // May be null on the first polls, before the new dialog is open.
    auto* d = find<WorkspaceImportOptionsDialog>(QStringLiteral("workspace-import-options-dialog"));
    return d != nullptr && shownTexts(d).contains(QStringLiteral("Failed to read the archive."));
  }));
  // A failed read leaves no way to import, while cancelling still ends the dialog with an empty
  // answer.
  EXPECT_FALSE(find<QPushButton>(QStringLiteral("workspace-import-confirm"))->isEnabled());
  find<QPushButton>(QStringLiteral("workspace-import-cancel"))->click();
  ASSERT_TRUE(waitUntil([&] { return failed->done; }));
  EXPECT_FALSE(failed->value.has_value());
  // An unknown token gets the same label as an archive that declares none.
  const std::vector<std::pair<std::optional<QString>, QString>> labels{
      {QStringLiteral("reference_manifest"), "Reference manifest"}, {QStringLiteral("embedded_snapshot"), "Embedded snapshot"},
      {QStringLiteral("fork"), "Fork"}, {QStringLiteral("other"), "Not declared"}};
  for (const auto& [token, label] : labels) {
    EXPECT_EQ(WorkspaceImportOptionsDialog::representationLabel(token), label);
  }
}

TEST_F(ArchiveDialogsTest, CardShowsLoadingFailureEmptyAndLinkedStates) {
  Completer<WorkspaceProjection> pending;
  // The empty second argument means no link callback, and such a card offers no button to add a
  // link.
  auto* loading = new WorkspaceProjectionCard([&]() -> QCoro::Task<WorkspaceProjection> { co_return co_await pending.future(); },
                                              {}, host.get());
  drainEvents();
  EXPECT_TRUE(shownTexts(loading).contains(QStringLiteral("Loading linked characters…")));
  pending.complete(projectionWith(0));
  ASSERT_TRUE(waitUntil([&] {
    return shownTexts(loading).contains(QStringLiteral("Select or create a character to link it here."));
  }));
  EXPECT_EQ(loading->findChild<QPushButton*>(QStringLiteral("link-character-button")), nullptr);

  auto* failing = new WorkspaceProjectionCard(
      []() -> QCoro::Task<WorkspaceProjection> {
        throw StateError(QStringLiteral("x"));
        // The unreachable co_return again turns the lambda into a coroutine, so the card meets the
        // error while awaiting.
        co_return projectionWith(0);
      },
      {}, host.get());
  ASSERT_TRUE(waitUntil([&] { return shownTexts(failing).contains(QStringLiteral("Unable to load linked characters.")); }));

  // With a callback: a cancelled pick, a link being added, a failing one.
  Completer<std::optional<WorkspaceProjection>> linking;
  int calls = 0;
  // Switches the callback between the clicks: the first waits on the completer, the second throws.
  bool fail = false;
  auto* card = new WorkspaceProjectionCard([]() -> QCoro::Task<WorkspaceProjection> { co_return projectionWith(0); },
                                           [&](QString) -> QCoro::Task<std::optional<WorkspaceProjection>> {
                                             ++calls;
                                             if (fail) throw StateError(QStringLiteral("link"));
                                             co_return co_await linking.future();
                                           },
                                           host.get());
  // With a callback the empty card says this instead of asking to select or create a character.
  ASSERT_TRUE(waitUntil([&] { return shownTexts(card).contains(QStringLiteral("No linked characters")); }));
  // Looks the button up anew at each use, after pending deletions, so a button the card has
  // replaced is not used.
  auto button = [&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return card->findChild<QPushButton*>(QStringLiteral("link-character-button"));
  };
  ASSERT_NE(button(), nullptr);
  EXPECT_EQ(button()->toolTip(), QStringLiteral("Link character"));
  button()->click();
  drainEvents();
  // While a link is being added the card is busy and the button disabled, which keeps a second
  // click from starting another.
  EXPECT_TRUE(card->isBusy());
  EXPECT_FALSE(button()->isEnabled());
  // An empty result means the pick was cancelled: the list stays as it was and no error is set.
  linking.complete(std::nullopt);
  ASSERT_TRUE(waitUntil([&] { return !card->isBusy(); }));
  EXPECT_TRUE(shownTexts(card).contains(QStringLiteral("No linked characters")));
  EXPECT_FALSE(card->error().has_value());
  fail = true;
  button()->click();
  ASSERT_TRUE(waitUntil([&] { return card->error().has_value(); }));
  EXPECT_TRUE(shownTexts(card).contains(QStringLiteral("Unable to add character link.")));
  // One call per click, the cancelled one and the failing one.
  EXPECT_EQ(calls, 2);

  auto* linked = new WorkspaceProjectionCard([]() -> QCoro::Task<WorkspaceProjection> { co_return projectionWith(1); },
                                             {}, host.get());
  // A linked character's line joins its id and the role of the link.
  ASSERT_TRUE(waitUntil([&] { return shownTexts(linked).contains(QStringLiteral("c1 · Character")); }));
}

}  // namespace
}  // namespace zelk::testing
