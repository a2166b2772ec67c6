// A user's way through the desktop shell to a character's part in a novel:
// roles assigned in "Story" reach the explorer's filter at once, and traits
// read from the novel by a fake provider are applied from "AI Assets", shown
// in "Character Sheet" and undone with Ctrl+Z.
#include "ai/ai_test_support.h"
#include "character_session_fixture.h"
#include "features/ai/application/ai_generation_runtime_provider.h"
#include "features/character/presentation/character_trait_extraction_sheet.h"
#include "features/character/presentation/narrative_assignment_card.h"
#include "features/story/application/create_story_service.h"
#include "features/story/data/story_repository_impl.h"
#include "shared/widgets/themed_label.h"
#include "support/in_memory_credential_store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace zelk::testing {
namespace {

// The one test here drives a desktop window through widget names, then checks both what the window
// shows and what the project stores. It first seeds a project with two characters and a drafted
// chapter, and only then lets the explorer, the assignment card and the extraction sheet read it.
// The clicks start work that finishes later, so the steps poll with waitUntil before they rely on
// a result. The fake provider is held by the fixture and handed to the runtime, so a reply set on
// it reaches the sheet's request.
class CharacterStoryJourneyTest : public CharacterSessionTest {
 protected:
  // Looks the widget up again on every poll, so the click lands on one that was visible and
  // enabled a moment before. The helper returns void because ASSERT_TRUE needs that; a failure
  // ends the helper, not the calling test.
  void click(const QString& name) {
    QWidget* target = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      target = find(name);
      return target != nullptr && target->isVisible() && target->isEnabled();
    })) << name.toStdString();
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    drainEvents();
  }
  // Hidden rows are left out, so it makes no difference whether a filter hides a row or removes
  // it. The group must already exist.
  QStringList charactersShown() {
    QStringList shown;
    for (auto* row : find(QStringLiteral("explorer-group-character-rows"))->findChildren<ExplorerRow*>()) {
      if (row->isVisible()) shown << row->text();
    }
    return shown;
  }
  // Matches the whole text: a label reading "31 years" does not count as "31".
  bool showsText(const QString& text) {
    for (auto* label : window->findChildren<ThemedLabel*>()) {
      if (label->isVisible() && label->fullText() == text) return true;
    }
    return false;
  }

  std::shared_ptr<FakeAiProvider> openai = std::make_shared<FakeAiProvider>(QStringLiteral("openai"));
  FakeTimerSource aiTimers;
};

TEST_F(CharacterStoryJourneyTest, RolesReachTheExplorerAndExtractedTraitsAreAppliedAndUndone) {
  AiGenerationRuntimeSetup setup;
  setup.store = std::make_shared<InMemoryCredentialStore>();
  setup.timers = &aiTimers;
  setup.clock = &m_clock;
  setup.downloadFolder = root() + QStringLiteral("/downloads");
  setup.makeProviders = [this](const AiProviderSettings&, const AiProviderEnvironment&) {
    return std::vector<std::shared_ptr<AiProvider>>{openai};
  };
  // The override goes in while the container is being built, and the project is open afterwards,
  // which createCharacter and session() depend on.
  openNewProject({aiGenerationRuntimeSetupProvider.overrideWithValue(setup)});
  const QString id = createCharacter(QStringLiteral("Ada"));
  // Bob gets no role. Without him the explorer would list Ada alone even if the filter did
  // nothing.
  createCharacter(QStringLiteral("Bob"));
  {
    // The draft names Ada and contains both quotes that the reply cites from chapter 1.
    ProjectDatabase& database = session()->database();
    CreateStoryService stories(m_clock);
    const QString story = stories.createStory(database, session()->package(), package.projectId(), "Salt Roads");
    const QString chapter = stories.createChapter(database, story, 1, QStringLiteral("Arrival"));
    StoryRepositoryImpl(database, package.projectId(), m_clock)
        .saveSceneDraft(stories.createScene(database, story, chapter, 1, QStringLiteral("Gate")),
                        QStringLiteral("Ada pushed back her black hair; thirty-one winters on the salt roads."));
  }
  // The age arrives as "31 years" but is expected on the character sheet as "31", so applying has
  // to turn the text into a number.
  AiGenerationResult reply;
  reply.outputs.push_back({AiOutputType::text,
                           QStringLiteral(R"({"traits":[)"
                                          R"({"field":"gender","value":"Female","citations":[{"chapter":1,"quote":"her black hair"}]},)"
                                          R"({"field":"age","value":"31 years","citations":[{"chapter":1,"quote":"thirty-one winters"}]}]})"),
                           std::nullopt, std::nullopt, QStringLiteral("text/plain")});
  openai->setDefaultResult(reply);
  router->go(QStringLiteral("/studio/") + package.projectId());
  showDesktop();

  click(QStringLiteral("explorer-row-") + id);
  click(QStringLiteral("workspace-section-Story"));
  NarrativeAssignmentCard* card = nullptr;
  // The role buttons are used only once the card reports its stored assignment as loaded.
  ASSERT_TRUE(waitUntil([&] {
    card = find<NarrativeAssignmentCard>(QStringLiteral("narrative-") + id);
    return card != nullptr && card->loadState() == NarrativeAssignmentCard::Load::loaded;
  }));
  click(QStringLiteral("narrative-role-antagonist"));
  click(QStringLiteral("narrative-save"));
  ASSERT_TRUE(waitUntil([&] { return notice() == QLatin1String("Narrative assignment saved."); }));

  click(QStringLiteral("explorer-character-filter"));
  QDialog* filter = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (filter = dialog(QStringLiteral("narrative-filter-dialog"))) != nullptr; }));
  auto* role = filter->findChild<QComboBox*>(QStringLiteral("narrative-filter-role"));
  // findText gives -1 for a missing entry, which would leave the box without a selection.
  role->setCurrentIndex(role->findText(QStringLiteral("Antagonist")));
  filter->findChild<QPushButton*>(QStringLiteral("narrative-filter-apply"))->click();
  ASSERT_TRUE(waitUntil([&] { return charactersShown() == QStringList{QStringLiteral("Ada")}; }));

  click(QStringLiteral("workspace-section-AI Assets"));
  click(QStringLiteral("trait-extract-trigger"));
  CharacterTraitExtractionSheet* sheet = nullptr;
  // Waits for the button and not just the sheet, because click() on a disabled button does
  // nothing.
  ASSERT_TRUE(waitUntil([&] {
    sheet = window->findChild<CharacterTraitExtractionSheet*>();
    auto* analyse = sheet != nullptr ? sheet->findChild<QPushButton*>(QStringLiteral("trait-analyze")) : nullptr;
    return analyse != nullptr && analyse->isVisible() && analyse->isEnabled();
  }));
  sheet->findChild<QPushButton*>(QStringLiteral("trait-analyze"))->click();
  ASSERT_TRUE(waitUntil([&] { return sheet->phase() == CharacterTraitExtractionSheet::Phase::proposals; }));
  drainEvents();
  sheet->findChild<QCheckBox*>(QStringLiteral("trait-proposal-tick-0"))->click();
  sheet->findChild<QCheckBox*>(QStringLiteral("trait-proposal-tick-1"))->click();
  sheet->findChild<QPushButton*>(QStringLiteral("trait-apply"))->click();
  // The sheet disappears from the window once the traits are applied.
  ASSERT_TRUE(waitUntil([&] { return window->findChild<CharacterTraitExtractionSheet*>() == nullptr; }));

  click(QStringLiteral("workspace-section-Character Sheet"));
  ASSERT_TRUE(waitUntil([&] { return showsText(QStringLiteral("Female")) && showsText(QStringLiteral("31")); }));

  // Qt matches window shortcuts against the active window, so the key press has to wait for
  // activation.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
  // One Ctrl+Z must take back both traits, since they were applied together.
  ASSERT_TRUE(waitUntil([&] { return !showsText(QStringLiteral("Female")) && !showsText(QStringLiteral("31")); }));
  EXPECT_EQ(character(id).gender, QString());
  // An undone age is an empty optional, not 0.
  EXPECT_EQ(character(id).age, std::nullopt);
}

}  // namespace
}  // namespace zelk::testing
