// Relations added and deleted from the inspector run through the project's
// command bus: one relation row and one history row per change, undoable.
#include "design_system/notice_host.h"
#include "features/inspector/application/inspector_providers.h"
#include "features/inspector/presentation/add_relation_dialog.h"
#include "features/inspector/presentation/relation_section.h"
#include "features/relations/application/relation_display_service.h"
#include "inspector_fixture.h"
#include "project_store/commands/command_bus.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "project_store/selection/selection_controller.h"

#include <QComboBox>
#include <QPushButton>

namespace zelk::testing {
namespace {

// Every test drives a real RelationSection for asset "w1" and then compares what it left behind:
// row counts in the database, the items of relationDisplayProvider, and the rows of the command
// history. The section's add and delete operations are coroutines that wait on a dialog, so a test
// starts the task, finds the open dialog, clicks in it and only then waits for the task to end.
// Undo and redo go through the session's command bus. Events are drained after a change so that
// the list can catch up before it is read.
class RelationSectionTest : public InspectorProjectTest {
 protected:
  // The base set-up runs first because the container and the project that the rows are written to
  // come from it. The assets are in place before the section is built, which leaves "w1" with
  // exactly one possible partner, "c1".
  void SetUp() override {
    InspectorProjectTest::SetUp();
    asset("w1", "Fang", "weapon");
    asset("c1", "Ilse Varn", "character");
    // A row another project left in this database; never a candidate.
    asset("x1", "Stranger", "character", QStringLiteral("other-project"));
    window = std::make_unique<QWidget>();
    notices = new NoticeHost(window.get());
    section = new RelationSection(*container, QStringLiteral("w1"), window.get());
    window->show();
    drainEvents();
  }
  // The section was built on *container, so the widgets are destroyed before the base class tears
  // its state down. Resetting twice does no harm, which lets a test drop the window early.
  void TearDown() override {
    window.reset();
    InspectorProjectTest::TearDown();
  }

  // Returns a copy of the provider's current items. A state that holds no value also reads as an
  // empty list, so an empty result alone does not prove that no row exists; the tests count the
  // table as well.
  std::vector<RelationDisplayItem> listed() {
    const auto state = container->read(relationDisplayProvider(QStringLiteral("w1")));
    return state.valueOrNull() ? *state.valueOrNull() : std::vector<RelationDisplayItem>{};
  }

  // Starts "Add Relation" and hands its dialog to `answer`.
  void addRelation(const std::function<void(AddRelationDialog&)>& answer) {
    // A QCoro task starts running when it is called, so the dialog can be looked up right
    // afterwards. Waiting here instead would block, because nobody would answer the dialog.
    QCoro::Task<void> adding = section->addRelation();
    auto* dialog = openDialog<AddRelationDialog>();
    // The ASSERT macros return from the enclosing function, so this helper has to return void. A
    // failure ends the helper only, not the test that called it.
    ASSERT_NE(dialog, nullptr);
    answer(*dialog);
    // By now `answer` must have clicked a button that closes the dialog, or the task has nothing
    // left to finish it.
    blockingWait(std::move(adding));
    drainEvents();
  }

  std::unique_ptr<QWidget> window;
  // Both raw pointers are created under `window` and must not be used once it has been reset.
  NoticeHost* notices = nullptr;
  RelationSection* section = nullptr;
};

TEST_F(RelationSectionTest, AddingWritesOneRelationAndOneHistoryRowAndUndoTakesItBack) {
  addRelation([](AddRelationDialog& dialog) {
    auto* target = dialog.findChild<QComboBox*>(QStringLiteral("add-relation-target"));
    auto* create = dialog.findChild<QPushButton*>(QStringLiteral("add-relation-create"));
    // Three assets were seeded: "w1" is the section's own, "x1" belongs to another project, so
    // "c1" is the single entry.
    EXPECT_EQ(target->count(), 1) << "only the other asset of this project";
    EXPECT_FALSE(create->isEnabled()) << "no target chosen yet";
    EXPECT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("add-relation-type"))->currentText(), "related_to");
    target->setCurrentIndex(0);
    dialog.findChild<QComboBox*>(QStringLiteral("add-relation-type"))->setCurrentText(QStringLiteral("uses"));
    create->click();
  });
  // The filter checks the columns of the new row in one go. The unfiltered count that follows
  // rules out a second row, such as a mirrored one for the other end.
  EXPECT_EQ(count("asset_relations",
                  QStringLiteral("source_asset_id = 'w1' AND target_asset_id = 'c1' AND relation_type = 'uses' "
                                 "AND project_id = '%1' AND relation_origin = 'manual'")
                      .arg(projectId())),
            "1");
  EXPECT_EQ(count("asset_relations"), "1");
  EXPECT_EQ(count("command_history_entries", "command_type = 'relation.create' AND status = 'applied'"), "1");
  EXPECT_EQ(count("command_history_entries"), "1");
  // Fatal, because the next line indexes the first item.
  ASSERT_EQ(listed().size(), 1u) << "listed at once";
  EXPECT_EQ(listed()[0].otherAssetName, "Ilse Varn");
  // The other end sees it as incoming.
  const std::vector<RelationDisplayItem> fromCharacter =
      RelationDisplayService(session->database()).forAsset(QStringLiteral("c1"));
  ASSERT_EQ(fromCharacter.size(), 1u);
  // The one stored row serves both ends: read from "c1", the type "uses" is labelled "used by".
  EXPECT_EQ(fromCharacter[0].label, "used by");

  blockingWait(session->mutationRuntime().bus().undo());
  drainEvents();
  EXPECT_EQ(count("asset_relations"), "0");
  // Undoing removes the relation but keeps its history row and changes the status from 'applied'
  // to 'undone'. Redo can then bring the relation back.
  EXPECT_EQ(count("command_history_entries", "status = 'undone'"), "1");
  EXPECT_TRUE(listed().empty()) << "the list follows the undo";

  blockingWait(session->mutationRuntime().bus().redo());
  drainEvents();
  EXPECT_EQ(count("asset_relations"), "1");
  EXPECT_EQ(listed().size(), 1u);
}

TEST_F(RelationSectionTest, ARelationAddedBeforeTheProjectWasReopenedCanStillBeUndone) {
  addRelation([](AddRelationDialog& dialog) {
    dialog.findChild<QComboBox*>(QStringLiteral("add-relation-target"))->setCurrentIndex(0);
    dialog.findChild<QPushButton*>(QStringLiteral("add-relation-create"))->click();
  });
  // The order matters: first the widgets that use the container, then this test's hold on the
  // session, and only then is the project closed. `section` and `notices` dangle from here on.
  window.reset();
  session.reset();
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  session = open(projectId());
  // The bus that ran the command went with the old session, so anything undoable now must come
  // from the stored history.
  ASSERT_TRUE(session->mutationRuntime().canUndo()) << "the stored command is rebuilt on open";
  blockingWait(session->mutationRuntime().bus().undo());
  EXPECT_EQ(count("asset_relations"), "0");
  EXPECT_EQ(count("command_history_entries", "status = 'undone'"), "1");
}

// A target is picked before cancelling, so the dialog is in a state where it could have created
// the relation. The choice alone must write neither a relation nor a history row.
TEST_F(RelationSectionTest, CancellingTheDialogChangesNothing) {
  addRelation([](AddRelationDialog& dialog) {
    dialog.findChild<QComboBox*>(QStringLiteral("add-relation-target"))->setCurrentIndex(0);
    dialog.findChild<QPushButton*>(QStringLiteral("add-relation-cancel"))->click();
  });
  EXPECT_EQ(count("asset_relations"), "0");
  EXPECT_EQ(count("command_history_entries"), "0");
  EXPECT_TRUE(listed().empty());
}

TEST_F(RelationSectionTest, DeletingRunsAnUndoableCommandOnlyWhenConfirmed) {
  addRelation([](AddRelationDialog& dialog) {
    dialog.findChild<QComboBox*>(QStringLiteral("add-relation-target"))->setCurrentIndex(0);
    dialog.findChild<QPushButton*>(QStringLiteral("add-relation-create"))->click();
  });
  ASSERT_EQ(listed().size(), 1u);
  // Cancel comes first because it must leave the relation in place for the confirming pass.
  // listed() is read again on each pass, so the second one deletes what is shown after the cancel.
  for (const char* button : {"delete-relation-dialog-cancel", "delete-relation-dialog-confirm"}) {
    QCoro::Task<void> deleting = section->deleteRelation(listed()[0]);
    auto* dialog = openDialog<QDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    blockingWait(std::move(deleting));
    drainEvents();
    if (QLatin1String(button) == "delete-relation-dialog-cancel") {
      EXPECT_EQ(count("asset_relations"), "1") << "cancelled";
    }
  }
  EXPECT_EQ(count("asset_relations"), "0");
  // Filtered by type, since adding the relation has already left a 'relation.create' row of its
  // own.
  EXPECT_EQ(count("command_history_entries", "command_type = 'relation.delete'"), "1");
  blockingWait(session->mutationRuntime().bus().undo());
  EXPECT_EQ(count("asset_relations", "source_asset_id = 'w1' AND target_asset_id = 'c1'"), "1");
}

TEST_F(RelationSectionTest, ARelationWithoutItsProjectIsNotDeletedAndNothingIsRecorded) {
  // Written with plain SQL because the row needs an empty project_id, which a relation added
  // through the dialog does not have.
  session->database().execute(QStringLiteral("INSERT INTO asset_relations (id, project_id, source_asset_id, "
                                             "target_asset_id, relation_type) VALUES ('old', '', 'w1', 'c1', 'uses')"));
  // The insert bypassed the command bus, so the provider is invalidated by hand to make it read
  // the table again. The row is listed even though its project is empty.
  container->invalidate(relationDisplayProvider(QStringLiteral("w1")));
  drainEvents();
  ASSERT_EQ(listed().size(), 1u);
  QCoro::Task<void> deleting = section->deleteRelation(listed()[0]);
  auto* dialog = openDialog<QDialog>();
  ASSERT_NE(dialog, nullptr);
  dialog->findChild<QPushButton*>(QStringLiteral("delete-relation-dialog-confirm"))->click();
  // The refusal must reach the user as a notice and not escape the coroutine as an exception. The
  // relation stays and the history remains empty.
  EXPECT_NO_THROW(blockingWait(std::move(deleting)));
  EXPECT_NE(notices->current(), nullptr) << "the user is told why nothing happened";
  EXPECT_EQ(count("asset_relations"), "1");
  EXPECT_EQ(count("command_history_entries"), "0");
}

// The display item carries no asset type, so openRelated has to find it from the id. The stored
// type "hair_variant" has no kind of its own here and is selected as AssetType::reference.
TEST_F(RelationSectionTest, OpeningTheOtherEndSelectsItAsItsOwnKind) {
  asset("e1", "Harbour", "environment");
  asset("v1", "Hair style", "hair_variant");
  const struct {
    const char* id;
    AssetType type;
  } cases[] = {{"c1", AssetType::character}, {"e1", AssetType::environment}, {"v1", AssetType::reference}};
  for (const auto& [id, type] : cases) {
    blockingWait(section->openRelated(RelationDisplayItem{"r", "uses", QString::fromLatin1(id), "", false}));
    // The extra parentheses keep the preprocessor from splitting the braced initializer at its
    // commas.
    EXPECT_EQ(container->read(selectionProvider), (SelectionModel{QString::fromLatin1(id), type, projectId()})) << id;
  }
}

}  // namespace
}  // namespace zelk::testing
