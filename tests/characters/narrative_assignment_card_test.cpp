// The narrative assignment card over an open project: the novel list, roles
// saved and read back, removal, overlapping loads, failures, and the
// explorer's list of assignments after a save.
#include "character_session_fixture.h"
#include "core/async/completer.h"
#include "features/character/presentation/narrative_assignment_card.h"
#include "features/narrative/application/explorer_narrative_filter.h"
#include "support/fold_write_hold.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace zelk::testing {
namespace {

// Answers each load when the test says so, or fails at once.
class HeldAssignments final : public NarrativeAssignmentSource {
 public:
  // Notes the novel first, so a load that fails is recorded as well. Otherwise the load stays
  // suspended until the test completes its entry in `pending`, whose order is the order of the
  // calls. A failing load throws before it adds an entry, so it takes up no index there.
  QCoro::Task<std::optional<NarrativeAssignment>> getAssignment(QString, QString novelId) override {
    asked << novelId;
    if (!failure.isEmpty()) throw StateError(failure);
    Completer<std::optional<NarrativeAssignment>> answer;
    pending.push_back(answer);
    co_return co_await answer.future();
  }
  QStringList asked;
  // While this is not empty every new load throws it; loads that are already waiting are not
  // affected.
  QString failure;
  std::vector<Completer<std::optional<NarrativeAssignment>>> pending;
};

// The tests drive the card as a user would, through widgets found by object name. The helpers take
// only widgets that are visible within the card, so a hidden one of the same name is never clicked
// or read.
class NarrativeAssignmentCardTest : public CharacterSessionTest {
 protected:
  // A novel is an asset of type story in the open project.
  void addStory(const QString& id, const QString& name) {
    session()->database().execute(QStringLiteral("INSERT INTO assets (id, project_id, name, type, created_at, "
                                                 "updated_at) VALUES (?, ?, ?, 'story', 0, 0)"),
                                  {id, package.projectId(), name});
  }
  NarrativeAssignmentCard* showCard(const QString& characterId) {
    auto* card = new NarrativeAssignmentCard(*container, characterId);
    host(card, 700, 500);
    drainEvents();
    return card;
  }
  // Returns the text of the status or the load error, whichever is visible, and an empty string
  // when the card shows neither.
  static QString status(QWidget* card) {
    for (auto* label : card->findChildren<QLabel*>()) {
      if (label->isVisibleTo(card) &&
          (label->objectName() == QLatin1String("narrative-status") ||
           label->objectName() == QLatin1String("narrative-load-error"))) {
        return label->text();
      }
    }
    return {};
  }
  // Null when no such chip is visible. The tests use the result at once, so the card has to be
  // loaded before they ask for one.
  static QPushButton* chip(QWidget* card, const char* token) {
    for (auto* button : card->findChildren<QPushButton*>(QStringLiteral("narrative-role-") + QLatin1String(token))) {
      if (button->isVisibleTo(card)) return button;
    }
    return nullptr;
  }
  template <typename T = QWidget>
  static T* shown(QWidget* card, const QString& name) {
    for (auto* widget : card->findChildren<T*>(name)) {
      if (widget->isVisibleTo(card)) return widget;
    }
    return nullptr;
  }
  // A row with unset importance reads as "supporting|null", while no row at all reads as an empty
  // string. That tells a removed assignment from an empty one.
  QString storedRoles(const QString& novel) {
    return shell(QStringLiteral("SELECT coalesce(roles, 'null') || '|' || coalesce(importance, 'null') FROM "
                                "character_narrative_assignments WHERE novel_workspace_id = '%1';")
                     .arg(novel));
  }
};

TEST_F(NarrativeAssignmentCardTest, WithoutNovelsTheCardSaysHowToGetOne) {
  const QString text = QStringLiteral("No novels yet. Create a novel first to assign narrative roles.");
  // The message is expected twice: first before a new project is opened, then in a project that
  // has a character but no story.
  restartWithCharacters();
  NarrativeAssignmentCard* closed = showCard(QStringLiteral("c1"));
  ASSERT_TRUE(waitUntil([&] { return status(closed) == text; }));

  openNewProject();
  const QString id = createCharacter(QStringLiteral("Ada"));
  NarrativeAssignmentCard* card = showCard(id);
  ASSERT_TRUE(waitUntil([&] { return status(card) == text; }));
}

// Runs through one assignment in sequence: chosen and saved, read back by a new card, removed,
// then refused by the database. Each stage starts from the rows the one before it left.
TEST_F(NarrativeAssignmentCardTest, RolesAreSavedInTheOrderChosenAndNoRolesRemoveTheRow) {
  openNewProject();
  const QString id = createCharacter(QStringLiteral("Ada"));
  addStory(QStringLiteral("n1"), QStringLiteral("First"));
  addStory(QStringLiteral("n2"), QStringLiteral("Second"));
  // Listened to for the whole test and read once while still empty, so a list that the save did
  // not refresh would show up as stale below.
  ProviderSubscription explorer = container->listen(explorerNarrativeAssignmentsProvider, [](const auto&) {});
  EXPECT_TRUE(blockingWait(container->future(explorerNarrativeAssignmentsProvider)).empty());

  NarrativeAssignmentCard* card = showCard(id);
  ASSERT_TRUE(waitUntil([&] { return card->loadState() == NarrativeAssignmentCard::Load::loaded; }));
  EXPECT_EQ(card->selectedNovelId(), QStringLiteral("n1"));
  EXPECT_EQ(shown<QComboBox>(card, QStringLiteral("narrative-importance"))->currentText(), QStringLiteral("\u2014"));
  EXPECT_EQ(shown<QComboBox>(card, QStringLiteral("narrative-pov"))->currentText(), QStringLiteral("\u2014"));

  // Clicked in this order on purpose: the stored text and the explorer's list must both begin with
  // the antagonist. Events are drained after each click so that the card has taken it in before
  // the next.
  chip(card, "antagonist")->click();
  drainEvents();
  chip(card, "protagonist")->click();
  drainEvents();
  shown<QPushButton>(card, QStringLiteral("narrative-save"))->click();
  ASSERT_TRUE(waitUntil([&] { return notice() == QStringLiteral("Narrative assignment saved."); }));
  EXPECT_EQ(storedRoles(QStringLiteral("n1")), QStringLiteral("antagonist,protagonist|null"));
  // The explorer's narrative filter sees the new roles without a reopen.
  const std::vector<NarrativeAssignment> listed = blockingWait(container->future(explorerNarrativeAssignmentsProvider));
  ASSERT_EQ(listed.size(), 1U);
  EXPECT_EQ(listed[0].roles(), (std::vector<NarrativeRole>{NarrativeRole::antagonist, NarrativeRole::protagonist}));

  // Drops the first card with its window, so the roles the next one shows can only have come from
  // the database.
  window.reset();
  window = nullptr;
  card = showCard(id);
  ASSERT_TRUE(waitUntil([&] { return card->loadState() == NarrativeAssignmentCard::Load::loaded; }));
  EXPECT_TRUE(chip(card, "antagonist")->isChecked());
  EXPECT_TRUE(chip(card, "protagonist")->isChecked());
  EXPECT_FALSE(chip(card, "supporting")->isChecked());

  chip(card, "antagonist")->click();
  drainEvents();
  chip(card, "protagonist")->click();
  drainEvents();
  auto* importance = shown<QComboBox>(card, QStringLiteral("narrative-importance"));
  importance->setCurrentIndex(0);
  // Qt sends activated only when a user picks an entry, not for setCurrentIndex, so the test sends
  // it itself.
  Q_EMIT importance->activated(0);
  // Clears the notice of the first save. It has the same text, and the wait below would otherwise
  // succeed before anything was saved.
  notices->show(QString());
  shown<QPushButton>(card, QStringLiteral("narrative-save"))->click();
  ASSERT_TRUE(waitUntil([&] { return notice() == QStringLiteral("Narrative assignment saved."); }));
  // An importance was chosen as well, yet without roles the row goes away.
  EXPECT_EQ(shell(QStringLiteral("SELECT count(*) FROM character_narrative_assignments;")), QStringLiteral("0"));
  // The card keeps what was edited.
  EXPECT_EQ(shown<QComboBox>(card, QStringLiteral("narrative-importance"))->currentText(), QStringLiteral("Major"));
  EXPECT_TRUE(blockingWait(container->future(explorerNarrativeAssignmentsProvider)).empty());

  // A failing write keeps the edits.
  session()->database().execute(QStringLiteral(
      "CREATE TEMP TRIGGER refuse BEFORE INSERT ON character_narrative_assignments BEGIN "
      "SELECT RAISE(ABORT, 'disk is busy'); END;"));
  // The row was removed above, so this save has to insert one and runs into the trigger.
  chip(card, "background")->click();
  drainEvents();
  shown<QPushButton>(card, QStringLiteral("narrative-save"))->click();
  ASSERT_TRUE(waitUntil([&] { return notice().startsWith(QStringLiteral("Save failed: ")); }));
  EXPECT_TRUE(notice().contains(QStringLiteral("disk is busy")));
  EXPECT_TRUE(chip(card, "background")->isChecked());
  EXPECT_TRUE(shown<QPushButton>(card, QStringLiteral("narrative-save"))->isEnabled());
}

// Two loads are left open and answered in reverse order, so that the answer for the novel no
// longer selected arrives last.
TEST_F(NarrativeAssignmentCardTest, OnlyTheLastLoadStartedReachesTheCard) {
  auto held = std::make_shared<HeldAssignments>();
  // The factory ignores the database and the project and returns the one source the test also
  // holds, so every load of the card ends up in `held`.
  openNewProject({narrativeAssignmentRepositoryFactoryProvider.overrideWithValue(
      NarrativeAssignmentRepositoryFactory([held](ProjectDatabase&, QString) {
        return std::static_pointer_cast<NarrativeAssignmentSource>(held);
      }))});
  const QString id = createCharacter(QStringLiteral("Ada"));
  addStory(QStringLiteral("n1"), QStringLiteral("First"));
  addStory(QStringLiteral("n2"), QStringLiteral("Second"));
  NarrativeAssignmentCard* card = showCard(id);
  ASSERT_TRUE(waitUntil([&] { return held->pending.size() == 1; }));
  // While a load is open the card shows its loading widget and no message.
  EXPECT_EQ(status(card), QString());
  EXPECT_NE(shown(card, QStringLiteral("narrative-loading")), nullptr);

  auto* novels = shown<QComboBox>(card, QStringLiteral("narrative-novel"));
  novels->setCurrentIndex(1);
  Q_EMIT novels->activated(1);
  ASSERT_TRUE(waitUntil([&] { return held->pending.size() == 2; }));
  EXPECT_EQ(held->asked, (QStringList{"n1", "n2"}));
  // The second load is answered first and should fill the card.
  held->pending[1].complete(NarrativeAssignment(QStringLiteral("n2"), id, {NarrativeRole::supporting}));
  drainEvents();
  // The late answer for n1 carries another role, so letting it through would show in the roles and
  // chips checked below.
  held->pending[0].complete(NarrativeAssignment(QStringLiteral("n1"), id, {NarrativeRole::protagonist}));
  drainEvents();
  ASSERT_TRUE(waitUntil([&] { return card->loadState() == NarrativeAssignmentCard::Load::loaded; }));
  EXPECT_EQ(card->selectedNovelId(), QStringLiteral("n2"));
  EXPECT_EQ(card->roles(), std::vector<NarrativeRole>{NarrativeRole::supporting});
  EXPECT_TRUE(chip(card, "supporting")->isChecked());
  EXPECT_FALSE(chip(card, "protagonist")->isChecked());

  // A failing load offers "Retry", which loads again.
  held->failure = QStringLiteral("locked");
  novels = shown<QComboBox>(card, QStringLiteral("narrative-novel"));
  // Only the signal is sent, with index 0. That selects n1, as the last checks of this test show.
  Q_EMIT novels->activated(0);
  ASSERT_TRUE(waitUntil([&] { return card->loadState() == NarrativeAssignmentCard::Load::failed; }));
  EXPECT_TRUE(status(card).startsWith(QStringLiteral("Could not load assignment: ")));
  EXPECT_TRUE(status(card).contains(QStringLiteral("locked")));
  held->failure.clear();
  shown<QPushButton>(card, QStringLiteral("narrative-retry"))->click();
  // The third entry belongs to the retry, because the failed load never added one.
  ASSERT_TRUE(waitUntil([&] { return held->pending.size() == 3; }));
  // No stored assignment is a normal answer: the card counts as loaded, with no roles.
  held->pending[2].complete(std::nullopt);
  ASSERT_TRUE(waitUntil([&] { return card->loadState() == NarrativeAssignmentCard::Load::loaded; }));
  EXPECT_EQ(card->selectedNovelId(), QStringLiteral("n1"));
  EXPECT_TRUE(card->roles().empty());
}

// "Save" waits for a fold write holding the gate as a coroutine does: the
// card says it is saving meanwhile and the notice comes once it landed.
TEST_F(NarrativeAssignmentCardTest, SaveWaitsForAHeldFoldWriteWithoutHoldingTheWindow) {
  openNewProject();
  const QString id = createCharacter(QStringLiteral("Ada"));
  addStory(QStringLiteral("n1"), QStringLiteral("First"));
  NarrativeAssignmentCard* card = showCard(id);
  ASSERT_TRUE(waitUntil([&] { return card->loadState() == NarrativeAssignmentCard::Load::loaded; }));
  // The order matters. Both cases click the same chip: the first turns it on and saves a row, the
  // second turns it off again and the row disappears.
  const struct {
    const char* name;
    const char* chip;
    const char* stored;
  } cases[] = {{"roles saved", "supporting", "supporting|null"}, {"the last role taken off removes the row",
                                                                  "supporting", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    chip(card, c.chip)->click();
    drainEvents();
    notices->show(QString());
    // Empty in the first case and "supporting|null" in the second.
    const QString before = storedRoles(QStringLiteral("n1"));
    // Taken only after the stored roles have been read and the chip is set, so that the save alone
    // meets the held write. Each round has its own hold.
    FoldWriteHold fold(session()->database());
    shown<QPushButton>(card, QStringLiteral("narrative-save"))->click();
    drainEvents();
    // Still holding here means that the click and the event loop came back without waiting for the
    // other write to end.
    EXPECT_TRUE(fold.holding()) << "the save held the window until the fold's write ended";
    EXPECT_TRUE(card->isSaving());
    EXPECT_FALSE(shown<QPushButton>(card, QStringLiteral("narrative-save"))->isEnabled());
    // The database must stay as it was until the hold is released, even though the card already
    // says it is saving.
    EXPECT_EQ(storedRoles(QStringLiteral("n1")), before);
    fold.release();
    // The notice was cleared at the start of the round, so this text can only come from the save
    // just made.
    ASSERT_TRUE(waitUntil([&] { return notice() == QStringLiteral("Narrative assignment saved."); }));
    EXPECT_EQ(storedRoles(QStringLiteral("n1")), QString::fromUtf8(c.stored));
    EXPECT_FALSE(card->isSaving());
    EXPECT_TRUE(shown<QPushButton>(card, QStringLiteral("narrative-save"))->isEnabled());
  }
}

}  // namespace
}  // namespace zelk::testing
