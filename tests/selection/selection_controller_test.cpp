/*
 * Checks how the current selection, the workspace intent and the memory of the last entity chosen
 * per workspace and kind move together. Selecting an entity with a workspace key changes all
 * three, while one without a key changes only the selection. Clearing drops the selection and
 * leaves the other two, which is what lets selectWorkspace return to a remembered entity later.
 * Stored memory is merged in by hydration and read back as snapshots. Selection and intent live in
 * a provider container, so tests that share one controller across cases carry its memory from case
 * to case.
 */
#include "core/state/provider_container.h"
#include "project_store/selection/selection_controller.h"
#include "selection/selection_test_text.h"
#include "support/async/blocking_wait.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::describeMemory;

const QString kP = QStringLiteral("p");
const QString kQ = QStringLiteral("q");

// An empty key stands for a selection that belongs to no workspace.
SelectionModel model(const char* id, AssetType type, std::optional<QString> key) {
  return SelectionModel{QString::fromLatin1(id), type, std::move(key)};
}

class SelectionControllerTest : public ::testing::Test {
 protected:
  std::optional<SelectionModel> selection() { return m_container.read(selectionProvider); }
  std::optional<WorkspaceTypeKey> intent() { return m_container.read(workspaceIntentProvider); }

  // Must be declared before m_controller, whose initializer asks this container for its notifier.
  ProviderContainer m_container;
  std::shared_ptr<SelectionController> m_controller = m_container.notifier(selectionProvider);
};

TEST_F(SelectionControllerTest, SelectRemembersAndSetsTheIntentOnlyWithAWorkspaceKey) {
  EXPECT_EQ(selection(), std::nullopt);

  m_controller->select(model("c1", AssetType::character, kP));
  EXPECT_EQ(selection(), model("c1", AssetType::character, kP));
  EXPECT_EQ(intent(), (WorkspaceTypeKey{kP, AssetType::character}));
  EXPECT_EQ(describeMemory(m_controller->workspaceMemorySnapshot(kP)), QStringLiteral("p/character=c1"));

  // The faction replaces c1 as the selection, but without a key it has no workspace to point to,
  // so the intent stays at p/character and nothing is remembered for it.
  m_controller->select(model("f1", AssetType::faction, std::nullopt));
  EXPECT_EQ(selection(), model("f1", AssetType::faction, std::nullopt));
  EXPECT_EQ(intent(), (WorkspaceTypeKey{kP, AssetType::character}));
  EXPECT_FALSE(m_controller->remembersWorkspace(kP, AssetType::faction));

  m_controller->clear();
  EXPECT_EQ(selection(), std::nullopt);
  EXPECT_EQ(intent(), (WorkspaceTypeKey{kP, AssetType::character}));
  EXPECT_TRUE(m_controller->remembersWorkspace(kP, AssetType::character));
}

TEST_F(SelectionControllerTest, FocusWorkspaceKeepsOnlyASelectionOfTheSameWorkspaceAndKind) {
  struct Case {
    const char* name;
    QString key;
    AssetType type;
    bool kept;
  };
  const Case cases[] = {
      {"same workspace and kind", kP, AssetType::character, true},
      {"same workspace, other kind", kP, AssetType::story, false},
      {"other workspace, same kind", kQ, AssetType::character, false},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    // Selected anew in each round, because the round before may have cleared the selection and
    // moved the intent to another workspace or kind.
    m_controller->select(model("c1", AssetType::character, kP));
    m_controller->focusWorkspace(entry.key, entry.type);
    EXPECT_EQ(intent(), (WorkspaceTypeKey{entry.key, entry.type}));
    EXPECT_EQ(selection().has_value(), entry.kept);
  }
  // A selection without a workspace key belongs to no workspace.
  m_controller->select(model("c1", AssetType::character, std::nullopt));
  // The kind matches and only the key is missing, so it is the key alone that costs the selection
  // its place.
  m_controller->focusWorkspace(kP, AssetType::character);
  EXPECT_EQ(selection(), std::nullopt);
}

TEST_F(SelectionControllerTest, SelectWorkspacePrefersTheRememberedEntityElseTheFirst) {
  struct Case {
    const char* name;
    std::optional<const char*> remembered;
    const char* expected;
  };
  const Case cases[] = {
      {"remembered entity in the list", "b", "b"},
      {"remembered entity gone from the list", "x", "a"},
      {"nothing remembered", std::nullopt, "a"},
  };
  const QStringList ids{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    // A fresh container for each case: in a shared one, the second case would leave "a"
    // remembered, and the third would pass from memory instead of by falling back to the first id.
    ProviderContainer container;
    auto controller = container.notifier(selectionProvider);
    if (entry.remembered) controller->select(model(*entry.remembered, AssetType::story, kP));
    // Clearing keeps the memory, so the entity chosen below can only come from there or from the
    // list, not from a selection still in place.
    controller->clear();

    controller->selectWorkspace(ids, kP, AssetType::story);
    EXPECT_EQ(container.read(selectionProvider), model(entry.expected, AssetType::story, kP));
    // The choice is written back to the memory: where "x" was remembered but is gone from the
    // list, the entry now reads "a".
    EXPECT_EQ(controller->workspaceMemorySnapshot(kP).value({kP, AssetType::story}),
              QString::fromLatin1(entry.expected));
  }
}

TEST_F(SelectionControllerTest, SelectWorkspaceWithoutIdsForgetsOnlyThatEntryAndClears) {
  m_controller->select(model("c1", AssetType::character, kP));
  m_controller->select(model("s1", AssetType::story, kP));

  // With no ids there is nothing to fall back on, so s1 is forgotten rather than kept for a later
  // visit. The intent still moves to the workspace, and the character entry beside it is
  // untouched.
  m_controller->selectWorkspace({}, kP, AssetType::story);

  EXPECT_EQ(selection(), std::nullopt);
  EXPECT_EQ(intent(), (WorkspaceTypeKey{kP, AssetType::story}));
  EXPECT_FALSE(m_controller->remembersWorkspace(kP, AssetType::story));
  EXPECT_EQ(describeMemory(m_controller->workspaceMemorySnapshot(kP)), QStringLiteral("p/character=c1"));
}

TEST_F(SelectionControllerTest, HydrationMergesOncePerWorkspaceAndKeepsThisRunsChoices) {
  m_controller->select(model("c-now", AssetType::character, kP));
  const SelectionMemory stored{{{kP, AssetType::story}, QStringLiteral("s-stored")},
                               {{kP, AssetType::character}, QStringLiteral("c-stored")}};

  // The stored story fills a gap, while c-stored loses to c-now, which was chosen before the
  // merge.
  m_controller->hydrateWorkspaceMemory(stored, kP);
  EXPECT_EQ(describeMemory(m_controller->workspaceMemorySnapshot(kP)),
            QStringLiteral("p/character=c-now p/story=s-stored"));

  // Remembered in between, then the same project's file is offered again.
  m_controller->select(model("s-now", AssetType::story, kP));
  // Forgetting the character entry is what makes the second merge visible: if it ran again for p,
  // c-stored would come back beside s-now.
  m_controller->selectWorkspace({}, kP, AssetType::character);
  m_controller->hydrateWorkspaceMemory(stored, kP);
  EXPECT_EQ(describeMemory(m_controller->workspaceMemorySnapshot(kP)), QStringLiteral("p/story=s-now"));

  // Another project is merged on its own.
  m_controller->hydrateWorkspaceMemory(SelectionMemory{{{kQ, AssetType::faction}, QStringLiteral("f")}}, kQ);
  EXPECT_TRUE(m_controller->remembersWorkspace(kQ, AssetType::faction));
}

TEST_F(SelectionControllerTest, SnapshotHoldsOnlyTheGivenWorkspaceInMemoryOrder) {
  m_controller->select(model("c1", AssetType::character, kP));
  m_controller->select(model("f1", AssetType::faction, kQ));
  m_controller->select(model("s1", AssetType::story, kP));
  m_controller->select(model("c2", AssetType::character, kP));  // keeps its place

  const SelectionMemory snapshot = m_controller->workspaceMemorySnapshot(kP);
  // Choosing c2 replaced the value of the first entry in place; had it been appended, the story
  // would come first. The faction of q, remembered between the two, is left out.
  EXPECT_EQ(describeMemory(snapshot), QStringLiteral("p/character=c2 p/story=s1"));
  EXPECT_EQ(describeMemory(m_controller->workspaceMemorySnapshot(kQ)), QStringLiteral("q/faction=f1"));

  // A snapshot is a copy: later changes do not reach it.
  m_controller->select(model("s2", AssetType::story, kP));
  EXPECT_EQ(describeMemory(snapshot), QStringLiteral("p/character=c2 p/story=s1"));
}

TEST_F(SelectionControllerTest, OpeningAProjectReleasesASelectionOfAnyOtherProject) {
  struct Case {
    const char* name;
    std::optional<QString> key;
    bool kept;
  };
  const Case cases[] = {
      {"selection of the opened project", kP, true},
      {"selection of another project", kQ, false},
      {"selection without workspace key", std::nullopt, false},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    m_controller->select(model("f1", AssetType::faction, entry.key));
    // Read after the selection, since a keyed one moves the intent. In the case without a key it
    // still holds q/faction from the round before, and releasing must not change that either.
    const std::optional<WorkspaceTypeKey> intentBefore = intent();

    releaseForeignSelection(*m_controller, kP);

    EXPECT_EQ(selection().has_value(), entry.kept);
    EXPECT_EQ(intent(), intentBefore);
    // Releasing drops the selection but not the memory, so the other project's entity can still be
    // found when that project is opened again. Without a key nothing was remembered to check.
    if (entry.key) {
      EXPECT_TRUE(m_controller->remembersWorkspace(*entry.key, AssetType::faction));
    }
  }
  m_controller->clear();
  // With nothing selected there is nothing to release, and the call leaves it so.
  releaseForeignSelection(*m_controller, kP);
  EXPECT_EQ(selection(), std::nullopt);
}

TEST_F(SelectionControllerTest, SelectionAndIntentOutliveTheirWatchers) {
  {
    ProviderSubscription watching = m_container.listen(selectionProvider, [](const auto&) {});
    m_controller->select(model("c1", AssetType::character, kP));
  }
  // The subscription ended with the block above. Running the pending events gives any deferred
  // disposal its chance before the providers are looked for.
  testing::drainEvents();
  EXPECT_TRUE(m_container.exists(selectionProvider));
  EXPECT_TRUE(m_container.exists(workspaceIntentProvider));
  // The same pointer shows that the controller was kept, not built again with an empty memory.
  EXPECT_EQ(m_container.notifier(selectionProvider), m_controller);
  EXPECT_TRUE(m_controller->remembersWorkspace(kP, AssetType::character));
}

TEST(SelectionModelTest, EqualityAndHashCoverAllThreeFields) {
  const SelectionModel base = model("c1", AssetType::character, kP);
  // Each entry differs from the base in a single field. The last two differ from each other too:
  // an absent key is not the same as a key that is present but empty.
  const SelectionModel others[] = {model("c2", AssetType::character, kP), model("c1", AssetType::creature, kP),
                                   model("c1", AssetType::character, kQ),
                                   model("c1", AssetType::character, std::nullopt),
                                   model("c1", AssetType::character, QString())};
  EXPECT_EQ(qHash(base), qHash(model("c1", AssetType::character, kP)));
  for (const SelectionModel& other : others) {
    EXPECT_NE(base, other);
    // Unequal values may share a hash in general; asking for different ones here shows that id,
    // type and key each feed into it.
    EXPECT_NE(qHash(base), qHash(other));
  }
  EXPECT_NE(model("c1", AssetType::character, std::nullopt), model("c1", AssetType::character, QString()));
}

}  // namespace
}  // namespace zelk
