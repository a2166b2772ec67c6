// Composing and compiling prompts, and the composer screen as a user meets
// it: generate, type, tick and untick, and its two layouts.
#include "features/ai/domain/prompt_compiler.h"
#include "features/ai/domain/prompt_composer.h"
#include "features/ai/presentation/ai_prompt_composer_screen.h"
#include "support/fake_clock.h"
#include "support/growth_ratio.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

// Checks how a prompt document becomes text, how a composer stamps a new document, and how the
// composer screen reacts to clicks, keys and resizing. The compiler tests build documents by hand,
// while the composer test moves a fake clock, because the document id is made from the clock's
// time. The screen tests share a fixture that shows a real widget and looks up its children by
// object name, so renaming such a child breaks these tests. Typing marks the text as modified and
// generating clears that mark, which is why the order of steps matters there.
TEST(PromptCompilerTest, CompilesSectionsInOrderThenTheNegativePrompt) {
  struct Case {
    const char* name;
    PromptDocument document;
    QString expected;
  };
  // Input order is the point of the first two cases: "style" has order 2 and stands before
  // "subject" with order 1, so it must move, while "b" and "a" share order 1 and must stay as
  // given. Sorting by heading, or with an unstable sort, could put A before B.
  const std::vector<Case> cases = {
      {"sections sorted by order, headings upper-cased",
       {QStringLiteral("p"),
        {{QStringLiteral("style"), QStringLiteral("watercolour"), 2},
         {QStringLiteral("subject"), QStringLiteral("a lighthouse"), 1}},
        {}},
       QStringLiteral("SUBJECT\n\na lighthouse\n\nSTYLE\n\nwatercolour")},
      {"equal orders keep the document's order",
       {QStringLiteral("p"),
        {{QStringLiteral("b"), QStringLiteral("2"), 1}, {QStringLiteral("a"), QStringLiteral("1"), 1}},
        {}},
       QStringLiteral("B\n\n2\n\nA\n\n1")},
      {"no sections and no negative prompt", {QStringLiteral("p"), {}, {}}, QString()},
      {"a blank negative prompt adds nothing", {QStringLiteral("p"), {}, QStringLiteral(" \t\n ")}, QString()},
      {"an empty body's heading at the end is trimmed",
       {QStringLiteral("p"),
        {{QStringLiteral("subject"), QStringLiteral("a fox"), 1}, {QStringLiteral("mood"), QString(), 2}},
        {}},
       QStringLiteral("SUBJECT\n\na fox\n\nMOOD")},
      {"negative prompt after the sections",
       {QStringLiteral("p"), {{QStringLiteral("subject"), QStringLiteral("a fox"), 1}}, QStringLiteral("blur")},
       QStringLiteral("SUBJECT\n\na fox\n\nNEGATIVE PROMPT\nblur")},
  };
  for (const Case& c : cases) {
    // The copy shows that compiling sorts something other than the caller's sections; sorting them
    // in place would leave the first case reordered.
    const PromptDocument before = c.document;
    EXPECT_EQ(PromptCompiler().compile(c.document).text, c.expected) << c.name;
    EXPECT_EQ(c.document, before) << c.name;
  }
}

TEST(PromptCompilerTest, CompilingGrowsInStepWithTheSections) {
  const auto document = [](int sections) {
    PromptDocument made;
    for (int i = 0; i < sections; ++i) {
      // The product scatters the orders over 0 to 100 (i = 1, 2, 3 gives 41, 82, 22), so the input
      // is unsorted and many sections share an order. At 20'000 sections the product stays near
      // 158 million, well inside an int.
      made.sections.push_back({QStringLiteral("part %1").arg(i), QStringLiteral("a lamp in the fog"), (i * 7919) % 101});
    }
    made.negativePrompt = QStringLiteral("blur");
    return made;
  };
  const PromptDocument small = document(5'000);
  const PromptDocument large = document(20'000);
  // The large document has four times the sections. Linear work gives a ratio near 4 and quadratic
  // work one near 16, so a limit of 8 tells them apart with room for timing noise.
  EXPECT_LT(testing::growthRatio([&] { PromptCompiler().compile(small); }, [&] { PromptCompiler().compile(large); }),
            8.0);
}

TEST(PromptComposerTest, ComposesAnEmptyDocumentStampedByTheClock) {
  FakeClock clock(DateTime::fromMicrosecondsSinceEpoch(1714572202123456, true));
  const PromptComposer composer(clock);
  AiContextOptions none;
  // Four flags are turned off here and the others keep their defaults; both sets of options must
  // still give a document without text.
  none.character = none.identityLocks = none.wardrobe = none.weapon = false;
  const PromptDocument first = composer.compose({});
  const PromptDocument second = composer.compose(none);
  EXPECT_EQ(first.id, QStringLiteral("prompt-1714572202123456"));
  EXPECT_EQ(second.id, first.id) << "two documents in one microsecond share an id";
  EXPECT_TRUE(first.sections.empty());
  EXPECT_EQ(first.negativePrompt, QString());
  EXPECT_EQ(PromptCompiler().compile(second).text, QString());
  clock.advanceMicroseconds(1);
  EXPECT_EQ(composer.compose({}).id, QStringLiteral("prompt-1714572202123457"));
}

class PromptComposerScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen.resize(1000, 700);
    screen.show();
    QCoreApplication::processEvents();
  }
  QLabel* modifiedMark() { return screen.findChild<QLabel*>(QStringLiteral("ai-composer-modified")); }
  QCheckBox* flag(const char* key) {
    return screen.findChild<QCheckBox*>(QStringLiteral("ai-composer-flag-") + QString::fromLatin1(key));
  }

  // The clock is declared before the screen because the screen receives it on construction;
  // members are also destroyed in reverse, so the clock outlives its user.
  FakeClock clock;
  AiPromptComposerScreen screen{clock};
};

TEST_F(PromptComposerScreenTest, GenerateFillsThePlaceholderAndTypingMarksTheTextModified) {
  QPlainTextEdit* field = screen.promptField();
  field->setFocus();
  QTest::keyClicks(field, QStringLiteral("my own words"));
  EXPECT_TRUE(modifiedMark()->isVisible());

  QTest::mouseClick(screen.findChild<QToolButton*>(QStringLiteral("ai-composer-generate")), Qt::LeftButton);
  EXPECT_EQ(field->toPlainText(), AiPromptComposerScreen::kEmptyPromptText);
  // The cursor sits at the end with nothing selected, so the "!" typed below is added to the
  // generated text and doesn't replace it.
  EXPECT_EQ(field->textCursor().position(), AiPromptComposerScreen::kEmptyPromptText.size());
  EXPECT_FALSE(field->textCursor().hasSelection());
  EXPECT_FALSE(modifiedMark()->isVisible());
  EXPECT_FALSE(screen.isModified());

  QTest::keyClicks(field, QStringLiteral("!"));
  EXPECT_TRUE(modifiedMark()->isVisible());
  EXPECT_EQ(modifiedMark()->text(), QStringLiteral("• Modified"));
  screen.generatePrompt();
  EXPECT_FALSE(modifiedMark()->isVisible());
}

TEST_F(PromptComposerScreenTest, UntickingAndTickingABoxLeavesEveryFlagOn) {
  QStringList labels;
  for (const char* key : {"character", "identity-locks", "wardrobe", "weapon", "environment", "timeline"}) {
    ASSERT_NE(flag(key), nullptr) << key;
    labels << flag(key)->text();
  }
  EXPECT_EQ(labels, QStringList({"Character", "Identity Locks", "Wardrobe", "Weapon", "Environment", "Timeline"}));
  flag("weapon")->click();
  EXPECT_FALSE(screen.options().weapon);
  flag("weapon")->click();
  // Comparing the whole struct also catches a click that changed some flag other than the weapon.
  EXPECT_EQ(screen.options(), AiContextOptions{});
}

TEST_F(PromptComposerScreenTest, TwoColumnsFromABodySevenHundredSixtyWide) {
  screen.resize(760, 700);
  QCoreApplication::processEvents();
  EXPECT_TRUE(screen.isWideLayout());
  const QWidget* panel = screen.findChild<QWidget*>(QStringLiteral("ai-composer-context"));
  const QWidget* editor = screen.findChild<QWidget*>(QStringLiteral("ai-composer-editor"));
  EXPECT_EQ(panel->width(), AiPromptComposerScreen::kPanelWidth);
  EXPECT_GT(editor->x(), panel->x() + panel->width());

  screen.resize(759, 700);
  QCoreApplication::processEvents();
  EXPECT_FALSE(screen.isWideLayout());
  // Without the last pixel row this means y is at least the panel's y plus its height: the editor
  // starts below the panel and doesn't overlap it.
  EXPECT_GT(editor->y(), panel->y() + panel->height() - 1);
  EXPECT_EQ(editor->height(), AiPromptComposerScreen::kNarrowEditorHeight);
}

}  // namespace
}  // namespace zelk::testing
