// The workflow and automation screens: drafts and their checks, the rule
// editor's save button and the rules the templates draft.
#include "core/time/date_time.h"
#include "design_system/zelk_card.h"
#include "features/workflow_screens/presentation/automation_templates_screen.h"
#include "features/workflow_screens/presentation/rule_editor_screen.h"
#include "features/workflow_screens/presentation/workflow_editor_screen.h"
#include "support/fake_clock.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace zelk {
namespace {

// The texts the editor shows below its fields, in order.
QStringList editorOutcome(WorkflowEditorScreen& screen) {
  QStringList shown;
  // The search walks the whole screen, captions and issue rows included, so a label counts only if
  // its text is one of the three outcome messages.
  for (QLabel* label : screen.findChildren<QLabel*>()) {
    const QString text = label->text();
    // isHidden reports a label's own hide state even though these screens are not shown first;
    // isVisible would be false for every label then, and the list would come out empty.
    if ((text == QLatin1String("Validation issues:") || text == WorkflowEditorScreen::kIncomplete ||
         text == QLatin1String("Valid so far.")) &&
        !label->isHidden()) {
      shown << text;
    }
  }
  // Added after the messages, so a complete and valid draft reads "Valid so far.", "Save" in that
  // order.
  if (!screen.findChild<QPushButton*>(QStringLiteral("editor-save"))->isHidden()) shown << QStringLiteral("Save");
  return shown;
}

TEST(WorkflowEditorDraft, StepsAreTrimmedPiecesAndTheIdDecidesWhetherThereIsADraft) {
  struct Case {
    const char* label;
    const char* id;
    const char* name;
    const char* steps;
    QStringList stepIds;  // empty: no draft
  };
  // "a, ,b,," splits at the commas into "a", " ", "b", "" and "". Trimming makes the second piece
  // empty too, and dropping the empty ones leaves a and b. " , ," loses all its pieces the same
  // way, which is why a good id alone gives no draft.
  const std::vector<Case> cases{
      {"empty pieces and spaces dropped", "wf", " Nightly ", "a, ,b,,", {"a", "b"}},
      {"an id of spaces is no draft", "   ", "n", "a,b", {}},
      {"no step left is no draft", "wf", "n", " , ,", {}},
      {"repeats kept in order", "wf", "", "x, y ,x", {"x", "y", "x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::optional<WorkflowDefinition> draft =
        workflowEditorDraft(c.id, c.name, c.steps, QStringLiteral("manual.noop"));
    // The empty list doubles as the mark for "no draft", so a row cannot ask for a draft without
    // steps. A mismatch ends the test here, and rows that rightly have no draft leave at the next
    // line.
    ASSERT_EQ(draft.has_value(), !c.stepIds.isEmpty());
    if (!draft) continue;
    QStringList ids;
    for (const WorkflowStep& step : draft->steps) {
      ids << step.id;
      EXPECT_EQ(step.command, QStringLiteral("manual.noop"));
      // The order typed is only an order: no step is made to wait for the one before it.
      EXPECT_TRUE(step.dependencies.isEmpty());
    }
    // Order and repeats both count in this comparison. A repeated id such as the second x must
    // reach the draft, because reporting it is the validation's work and not the parser's.
    EXPECT_EQ(ids, c.stepIds);
    // A name is not required: the last row leaves it empty and still gets its draft.
    EXPECT_EQ(draft->name, QString::fromUtf8(c.name).trimmed());
    EXPECT_EQ(draft->version, 1);
    EXPECT_EQ(draft->policy, WorkflowPolicy{});
  }
}

TEST(WorkflowEditorScreenTest, ShowsTheOutcomeOfTheCheckAfterEveryChange) {
  struct Case {
    const char* label;
    std::set<QString> knownCommands;
    // Null leaves the field untouched, which tests the state right after construction; a text,
    // even one of spaces, goes through a change of the field.
    const char* id;
    const char* steps;
    QStringList shown;
    std::size_t issues;
  };
  const QStringList incomplete{WorkflowEditorScreen::kIncomplete};
  // The issue counts follow from the steps: "a,a" with a known command gives one issue, for the
  // second a, while "a,b" with no known command gives two, one for each step. An incomplete form
  // counts none, since there is no draft to check.
  const std::vector<Case> cases{
      {"nothing typed yet", {}, nullptr, nullptr, incomplete, 0},
      {"an id of spaces", {"manual.noop"}, "   ", "a,b", incomplete, 0},
      {"complete and valid", {"manual.noop"}, "wf-1", "a, ,b,,", {"Valid so far.", "Save"}, 0},
      {"a repeated step id", {"manual.noop"}, "wf-1", "a,a", {"Validation issues:"}, 1},
      {"the catalogue's service knows no command", {}, "wf-1", "a,b", {"Validation issues:"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Both the service and the screen are built anew for each row, so neither the known commands
    // nor an earlier outcome carries over.
    WorkflowEditorScreen screen(WorkflowValidationService(c.knownCommands, {}), QStringLiteral("manual.noop"));
    // setText emits textChanged but not textEdited, so the screen has to follow the former for the
    // outcome to be up to date below.
    if (c.id != nullptr) screen.findChild<QLineEdit*>(QStringLiteral("editor-id"))->setText(QString::fromUtf8(c.id));
    if (c.steps != nullptr) {
      screen.findChild<QLineEdit*>(QStringLiteral("editor-steps"))->setText(QString::fromUtf8(c.steps));
    }
    // The exact comparison also proves absences: no Save beside issues or an incomplete form, and
    // no two messages at once.
    EXPECT_EQ(editorOutcome(screen), c.shown);
    EXPECT_EQ(screen.issues().size(), c.issues);
  }
}

TEST(WorkflowEditorScreenTest, ListsEachIssueInTheServicesOrder) {
  WorkflowEditorScreen screen(WorkflowValidationService({}, {}), QStringLiteral("manual.noop"));
  screen.findChild<QLineEdit*>(QStringLiteral("editor-id"))->setText(QStringLiteral("wf"));
  // Three steps give four issues: the first b and the a each have an unknown command, and the
  // second b is reported as a duplicate before its own unknown command.
  screen.findChild<QLineEdit*>(QStringLiteral("editor-steps"))->setText(QStringLiteral("b, a, b"));
  QStringList listed;
  for (QLabel* row : screen.findChildren<QLabel*>(QStringLiteral("editor-issue"))) {
    if (!row->isHidden()) listed << row->text();
  }
  EXPECT_EQ(listed, (QStringList{"• Step b: unknown command \"manual.noop\"", "• Step a: unknown command \"manual.noop\"",
                                 "• Step b: duplicate step id \"b\"", "• Step b: unknown command \"manual.noop\""}));
  // The last value, the step, is empty here, and the line then goes without its "Step ...:" lead.
  EXPECT_EQ(workflowEditorIssueText({QStringLiteral("acyclic_dependencies"), QStringLiteral("cycle a -> b -> a"), {}}),
            QStringLiteral("• cycle a -> b -> a"));
  // Mended, the list goes.
  screen.findChild<QLineEdit*>(QStringLiteral("editor-steps"))->clear();
  // No event loop runs between the edit and these two checks, so rows merely queued with
  // deleteLater would still be found as children. The screen has to take them out at once.
  EXPECT_TRUE(screen.findChild<QWidget*>(QStringLiteral("editor-issue-list"))->isHidden());
  EXPECT_TRUE(screen.findChildren<QLabel*>(QStringLiteral("editor-issue")).isEmpty());
}

TEST(WorkflowEditorScreenTest, SaveHandsTheDraftToTheCallback) {
  // Declared before the screen because the callback keeps a reference to it and must not outlive
  // it.
  std::vector<WorkflowDefinition> saved;
  WorkflowEditorScreen screen(WorkflowValidationService({QStringLiteral("manual.noop")}, {}),
                              QStringLiteral("manual.noop"),
                              [&saved](const WorkflowDefinition& definition) { saved.push_back(definition); });
  screen.findChild<QLineEdit*>(QStringLiteral("editor-id"))->setText(QStringLiteral("wf"));
  screen.findChild<QLineEdit*>(QStringLiteral("editor-name"))->setText(QStringLiteral(" Nightly "));
  screen.findChild<QLineEdit*>(QStringLiteral("editor-steps"))->setText(QStringLiteral("a,b"));
  // click() calls its handlers before it returns, so the result can be read on the next line. A
  // disabled button would ignore it.
  screen.findChild<QPushButton*>(QStringLiteral("editor-save"))->click();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].name, QStringLiteral("Nightly"));
  EXPECT_EQ(saved[0].steps.size(), 2u);
}

TEST(RuleEditorScreenTest, SaveRuleAppearsOnlyForAVisibleWorkflowIdAndAllChecksHeld) {
  struct Case {
    const char* label;
    std::map<QString, bool> checks;
    const char* typed;
    bool saveShown;
  };
  // With no checks there is nothing to fail, so the typed id alone decides. With several, one
  // false is enough to hide the button even when another holds.
  const std::vector<Case> cases{
      {"empty field", {}, "", false},
      {"spaces only", {}, "   ", false},
      {"one visible character", {}, "  x ", true},
      {"a check that fails", {{"reviewed", false}, {"tested", true}}, "wf-1", false},
      {"every check holds", {{"reviewed", true}}, "wf-1", true},
  };
  testing::FakeClock clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RuleEditorScreen screen(c.checks, {}, clock);
    auto* field = screen.findChild<QLineEdit*>(QStringLiteral("editor-workflow"));
    // Keys are sent one by one, as a user would type them. The empty text sends none, so its row
    // sees the button as the constructor left it.
    QTest::keyClicks(field, QString::fromUtf8(c.typed));
    EXPECT_EQ(!screen.findChild<QPushButton*>(QStringLiteral("editor-save"))->isHidden(), c.saveShown);
  }
}

TEST(RuleEditorScreenTest, SavedRuleRunsTheTrimmedWorkflowOnAProjectEvent) {
  // The rule's id is made from this time in milliseconds, so a fixed clock makes it predictable:
  // "r-" and 1700000000123.
  testing::FakeClock clock(DateTime::fromMillisecondsSinceEpoch(1'700'000'000'123));
  std::vector<AutomationRule> saved;
  RuleEditorScreen screen({}, [&saved](const AutomationRule& rule) { saved.push_back(rule); }, clock);
  auto* field = screen.findChild<QLineEdit*>(QStringLiteral("editor-workflow"));
  QTest::keyClicks(field, QStringLiteral(" wf-1 "));
  screen.findChild<QPushButton*>(QStringLiteral("editor-save"))->click();
  ASSERT_EQ(saved.size(), 1u);
  // The whole rule is compared, so the trigger type and the final true are pinned along with the
  // trimmed id.
  EXPECT_EQ(saved[0], (AutomationRule{QStringLiteral("r-1700000000123"),
                                      WorkflowTrigger{WorkflowTriggerType::projectEvent}, QStringLiteral("wf-1"),
                                      true}));
  EXPECT_EQ(field->text(), QStringLiteral(" wf-1 ")) << "the field keeps its text";
}

TEST(AutomationTemplatesScreenTest, EachRowDraftsItsRuleStampedWithTheClock) {
  testing::FakeClock clock(DateTime::fromMillisecondsSinceEpoch(1'700'000'000'456));
  std::vector<AutomationRule> selected;
  AutomationTemplatesScreen screen([&selected](const AutomationRule& rule) { selected.push_back(rule); }, clock);
  // Shown at a real size so that the layout places the rows before the mouse clicks aim at their
  // centres.
  screen.resize(600, 400);
  screen.show();
  struct Case {
    int index;
    WorkflowTriggerType trigger;
    const char* workflow;
  };
  for (const Case& c : {Case{0, WorkflowTriggerType::jobEvent, "wf-export"},
                        Case{1, WorkflowTriggerType::projectEvent, "wf-backup"},
                        Case{2, WorkflowTriggerType::assetEvent, "wf-thumbnails"}}) {
    SCOPED_TRACE(c.index);
    auto* row = screen.findChild<ZelkCard*>(QStringLiteral("template-instantiate-%1").arg(c.index));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_FALSE(selected.empty());
    // The index is part of the id, so a click that selects nothing cannot pass on the rule left by
    // the row before: tpl-0 is not tpl-1.
    EXPECT_EQ(selected.back(), (AutomationRule{QStringLiteral("tpl-%1-1700000000456").arg(c.index),
                                               WorkflowTrigger{c.trigger}, QString::fromUtf8(c.workflow), true}));
  }
  // One rule for each click; a row that fired twice would pass the checks above and fail here.
  EXPECT_EQ(selected.size(), 3u);
}

}  // namespace
}  // namespace zelk
