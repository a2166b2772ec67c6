// The support a character gives: how each relationship reads, the order they
// are listed in, what the editor stores, and that an editor left open while
// another project opens writes nowhere.
#include "features/assets/application/project_assets_provider.h"
#include "features/inspector/application/support_novel_options.h"
#include "features/inspector/presentation/support_edit_dialog.h"
#include "features/inspector/presentation/support_relationship_section.h"
#include "features/narrative/data/narrative_assignment_repository.h"
#include "inspector_fixture.h"
#include "shared/widgets/themed_label.h"
#include "support/answer_question.h"
#include "support/fold_write_hold.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace zelk::testing {
namespace {

// The subtitle joins its three parts with a middle dot. An unspecified duration or status keeps
// its place as a dash, so the remaining parts don't shift.
TEST(SupportRelationship, TheSubtitleNamesTypeDurationAndStatus) {
  const struct {
    SupportType type;
    SupportDuration duration;
    SupportStatus status;
    QString expected;
  } cases[] = {
      {SupportType::mentor, SupportDuration::permanent, SupportStatus::active, "Mentor · Permanent · Active"},
      {SupportType::supporter, SupportDuration::unspecified, SupportStatus::unspecified, "Supporter · — · —"},
      {SupportType::travelCompanion, SupportDuration::recurring, SupportStatus::separated,
       "Travel companion · Recurring · Separated"},
  };
  for (const auto& [type, duration, status, expected] : cases) {
    EXPECT_EQ(supportSubtitle(SupportRelationship("c1", "c2", "n1", type, duration, status)), expected);
  }
  // The token is the snake_case form, unlike the "Travel companion" shown in a subtitle.
  EXPECT_EQ(supportToken(SupportType::travelCompanion), "travel_companion");
}

// Gives each test an open project holding the character c1, whose supports are shown, and a window
// to parent the section under test.
class SupportSectionTest : public InspectorProjectTest {
 protected:
  void SetUp() override {
    InspectorProjectTest::SetUp();
    asset("c1", "Ilse Varn", "character");
    window = std::make_unique<QWidget>();
  }
  // The section is built on the fixture's container, so the window goes first and takes the
  // section with it before the base fixture tears down.
  void TearDown() override {
    window.reset();
    InspectorProjectTest::TearDown();
  }

  // The window owns the returned section, so callers must not delete it. Events are drained so
  // that the first read can land before a test looks at the rows.
  SupportRelationshipSection* makeSection() {
    auto* section = new SupportRelationshipSection(*container, QStringLiteral("c1"), window.get());
    window->show();
    drainEvents();
    return section;
  }

  // Built anew on each call, over the database of the session held at that moment.
  NarrativeAssignmentRepository repository() {
    return NarrativeAssignmentRepository(session->database(), projectId());
  }

  std::unique_ptr<QWidget> window;
};

TEST_F(SupportSectionTest, RelationshipsAreListedByNovelIdWithTheirNamesAndSubtitles) {
  asset("c2", "Wren", "character");
  asset("f1", "Salt Guild", "faction");
  // Saved with novel-b ahead of novel-a, so rows left in the order of saving would fail the check
  // below.
  repository().saveSupport({"c1", "f1", "novel-b", SupportType::mentor, SupportDuration::permanent,
                            SupportStatus::active});
  repository().saveSupport({"c1", "c2", "novel-a", SupportType::supporter, SupportDuration::unspecified,
                            SupportStatus::unspecified});
  // No asset has the id "gone", so its row has no name to show and falls back to the id.
  repository().saveSupport({"c1", "gone", "novel-c", SupportType::informant, SupportDuration::temporary,
                            SupportStatus::terminated});
  // Another character's support is not this one's.
  repository().saveSupport({"c2", "c1", "novel-0", SupportType::protector, SupportDuration::permanent,
                            SupportStatus::active});
  SupportRelationshipSection* section = makeSection();
  QStringList rows;
  for (QLabel* name : section->findChildren<QLabel*>(QStringLiteral("support-row-name"))) {
    // The cast is unchecked: it relies on labels with this object name being ThemedLabel.
    rows << static_cast<ThemedLabel*>(name)->fullText();
  }
  QStringList subtitles;
  for (QLabel* subtitle : section->findChildren<QLabel*>(QStringLiteral("support-row-subtitle"))) {
    subtitles << static_cast<ThemedLabel*>(subtitle)->fullText();
  }
  EXPECT_EQ(rows, (QStringList{"Wren", "Salt Guild", "gone"})) << "by novel id; a missing asset by its id";
  EXPECT_EQ(subtitles, (QStringList{"Supporter · — · —", "Mentor · Permanent · Active",
                                    "Informant · Temporary · Terminated"}));
}

// The steps build on each other: an empty project lacks a novel, adding n1 leaves only a supported
// party missing, and adding f1 clears the message. The save at the end uses the assets they left
// behind.
TEST_F(SupportSectionTest, TheEditorSaysWhatIsMissingAndStoresTrimmedTexts) {
  SupportRelationshipSection* section = makeSection();
  const auto blocking = [](SupportEditDialog& dialog) {
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("support-blocking-message"));
    return label ? label->text() : QString();
  };
  const auto cancel = [](SupportEditDialog& dialog) {
    dialog.findChild<QPushButton*>(QStringLiteral("support-cancel"))->click();
  };
  const struct {
    // Id, name and type of the asset added before the editor opens; a null id adds none.
    const char* seed[3];
    QString message;
  } steps[] = {
      {{nullptr}, "No stories/novels exist yet. Create a novel first, then add support relationships."},
      {{"n1", "The Salt Roads", "story"},
       "No other characters exist yet. Create another character first, then add support relationships."},
      {{"f1", "Salt Guild", "faction"}, ""},
  };
  for (const auto& [seed, message] : steps) {
    if (seed[0] != nullptr) asset(seed[0], seed[1], seed[2]);
    // Both lists are dropped so that the next editor reads the asset just added and not an earlier
    // result.
    container->invalidate(projectAssetsProvider);
    container->invalidate(supportNovelOptionsProvider);
    // The task stays unfinished while its dialog is open, so it is kept here and waited for only
    // after the dialog is answered. Waiting first would never end.
    QCoro::Task<void> adding = section->addSupport();
    auto* dialog = openDialog<SupportEditDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(blocking(*dialog), message);
    // Save is disabled in the last step too, where the message is empty: nothing has been chosen
    // yet.
    EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("support-save"))->isEnabled());
    cancel(*dialog);
    blockingWait(std::move(adding));
  }
  EXPECT_EQ(count("character_support_relationships"), "0") << "cancelling stores nothing";

  QCoro::Task<void> adding = section->addSupport();
  auto* dialog = openDialog<SupportEditDialog>();
  ASSERT_NE(dialog, nullptr);
  auto* supported = dialog->findChild<QComboBox*>(QStringLiteral("support-supported"));
  // Only the faction is on offer; neither c1 itself nor the story n1 counts as a supported party.
  ASSERT_EQ(supported->count(), 1);
  EXPECT_EQ(supported->itemText(0), "Group: Salt Guild");
  supported->setCurrentIndex(0);
  dialog->findChild<QComboBox*>(QStringLiteral("support-novel"))->setCurrentIndex(0);
  // One text is padded and the other is only spaces, to tell trimming apart from storing nothing.
  dialog->findChild<QLineEdit*>(QStringLiteral("support-purpose"))->setText(QStringLiteral("  keeps watch  "));
  dialog->findChild<QLineEdit*>(QStringLiteral("support-separation"))->setText(QStringLiteral("   "));
  dialog->findChild<QPushButton*>(QStringLiteral("support-save"))->click();
  blockingWait(std::move(adding));
  // The purpose loses its outer spaces, and the blank separation reason is stored as NULL, hence
  // the final 1. Type, duration and status were left untouched, so the row also shows the editor's
  // defaults.
  EXPECT_EQ(query(*package, "SELECT supported_id, story_novel_workspace_id, type, duration, status, purpose, "
                            "separation_reason IS NULL FROM character_support_relationships;"),
            "f1|n1|supporter|unspecified|unspecified|keeps watch|1");
  ASSERT_TRUE(section->relationships().has_value());
  EXPECT_EQ(section->relationships()->size(), 1u) << "listed after the save";
}

// The editor is filled in completely before the switch, so a missing choice can't be what keeps
// the save from writing.
TEST_F(SupportSectionTest, AnEditorLeftOpenWhileAnotherProjectOpensWritesNothing) {
  asset("n1", "The Salt Roads", "story");
  asset("f1", "Salt Guild", "faction");
  SupportRelationshipSection* section = makeSection();
  QCoro::Task<void> adding = section->addSupport();
  auto* dialog = openDialog<SupportEditDialog>();
  ASSERT_NE(dialog, nullptr);
  dialog->findChild<QComboBox*>(QStringLiteral("support-supported"))->setCurrentIndex(0);
  dialog->findChild<QComboBox*>(QStringLiteral("support-novel"))->setCurrentIndex(0);

  const ProjectPackage other = createPackage();
  const std::shared_ptr<ProjectSession> otherSession = open(other.projectId());
  // Confirms that the switch took place, so the zero counts below belong to a save made after it.
  ASSERT_EQ(otherSession->manifest().projectId(), other.projectId());
  dialog->findChild<QPushButton*>(QStringLiteral("support-save"))->click();
  blockingWait(std::move(adding));
  // Both projects are counted: the one now open and the one the editor was opened for.
  EXPECT_EQ(query(other, "SELECT COUNT(*) FROM character_support_relationships;"), "0");
  EXPECT_EQ(count("character_support_relationships"), "0");
}

// A save and a delete wait for a fold write holding the gate as coroutines
// do, and the list reads them once they landed.
TEST_F(SupportSectionTest, WritesWaitForAHeldFoldWriteWithoutHoldingTheWindow) {
  asset("n1", "The Salt Roads", "story");
  asset("f1", "Salt Guild", "faction");
  SupportRelationshipSection* section = makeSection();
  // The order matters: the second case deletes the row the first one added, so the count goes from
  // 0 to 1 and back to 0.
  const struct {
    const char* name;
    // Run only when its case comes up, so front() in the delete case finds the support added
    // before it. On an empty list it would have nothing to return.
    std::function<QCoro::Task<void>()> start;
    std::function<void()> answer;
    const char* before;
    const char* after;
  } cases[] = {
      {"a support added", [&] { return section->addSupport(); },
       [] {
         auto* dialog = openDialog<SupportEditDialog>();
         // A failed assertion here leaves only this lambda; the loop below goes on.
         ASSERT_NE(dialog, nullptr);
         dialog->findChild<QComboBox*>(QStringLiteral("support-supported"))->setCurrentIndex(0);
         dialog->findChild<QComboBox*>(QStringLiteral("support-novel"))->setCurrentIndex(0);
         dialog->findChild<QPushButton*>(QStringLiteral("support-save"))->click();
       },
       "0", "1"},
      {"a support deleted", [&] { return section->deleteSupport(section->relationships()->front()); },
       [] { ASSERT_TRUE(answerQuestion(QStringLiteral("delete-support-dialog"), true)); }, "1", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QCoro::Task<void> running = c.start();
    // Taken after the operation has started but before its dialog is answered, so the write that
    // follows the answer meets a gate already held.
    FoldWriteHold fold(session->database());
    c.answer();
    drainEvents();
    // Reaching this line with the fold still holding shows that the click and the event loop
    // returned while the write was waiting.
    EXPECT_TRUE(fold.holding()) << "the write held the window until the fold's write ended";
    EXPECT_EQ(count("character_support_relationships"), c.before);
    // Must come before the wait below, since the task can't finish until its write gets the gate.
    fold.release();
    blockingWait(std::move(running));
    EXPECT_EQ(count("character_support_relationships"), c.after);
    ASSERT_TRUE(section->relationships().has_value());
    // The count is turned into text because the expected values are the strings that count() is
    // compared with.
    EXPECT_EQ(QString::number(section->relationships()->size()), c.after) << "listed after the write";
  }
}

}  // namespace
}  // namespace zelk::testing
