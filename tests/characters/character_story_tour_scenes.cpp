// A character's part in its novels: the "Story" section's assignment card,
// wide and narrow, and the trait extraction sheet in each of its phases
// over fake providers (one held, one answering, one failing).
#include "ai/ai_test_support.h"
#include "core/async/launch.h"
#include "design_system/notice_host.h"
#include "features/ai/application/ai_generation_runtime_provider.h"
#include "features/character/application/create_character_service.h"
#include "features/character/presentation/character_trait_extraction_sheet.h"
#include "features/character/presentation/character_workspace_screen.h"
#include "features/character/presentation/narrative_assignment_card.h"
#include "features/narrative/data/narrative_assignment_repository.h"
#include "features/story/application/create_story_service.h"
#include "features/story/data/story_repository_impl.h"
#include "shell/shell_tour_fixture.h"
#include "support/in_memory_credential_store.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

namespace zelk::testing {
namespace {

// Builds the tour's scenes, each from a function that makes the widget, a check that says when it
// is ready and, for the sheet scenes, a cleanup. The tour object supplies a container with three
// fake providers and seeds its character when a scene first needs it. The ready checks are also
// what drive the sheet: repeated calls click the trigger, start the analysis once and then watch
// for the wanted phase. The quotes in this reply come from the drafts seeded in character(), so a
// change to one needs a change to the other.
const char* const kSampleReply =
    R"({"traits":[)"
    R"({"field":"hair","value":"Ash blonde, braided","citations":[{"chapter":1,"quote":"her ash-blonde braid"}]},)"
    R"({"field":"eyes","value":"Grey","citations":[{"chapter":1,"quote":"grey eyes that missed no toll mark"}]},)"
    R"({"field":"age","value":"31","citations":[{"chapter":3,"quote":"thirty-one winters on the salt roads"}]},)"
    R"({"field":"personality","value":"Wry, patient, stubborn","citations":[{"chapter":1,"quote":"she waited the guard out"},{"chapter":3,"quote":"she would not turn back"}]}],)"
    R"("unknown":["voice","skin","heightCm"]})";

struct CharacterStoryTour : ShellTour {
  // Replaces the container with one that also overrides the AI runtime setup. It keeps using the
  // same manager, so projects opened through the tour are the ones the widgets see. The fakes are
  // member initialisers and therefore exist before this body runs.
  CharacterStoryTour() {
    AiGenerationRuntimeSetup runtime;
    runtime.store = std::make_shared<InMemoryCredentialStore>();
    runtime.timers = &m_aiTimers;
    runtime.clock = &m_clock;
    runtime.downloadFolder = root() + QStringLiteral("/downloads");
    // The lambda holds its own copy of the shared pointers. Building the result from the iterator
    // range converts each one to the AiProvider base type.
    const std::vector<std::shared_ptr<FakeAiProvider>> fakes{m_held, m_answering, m_failing};
    runtime.makeProviders = [fakes](const AiProviderSettings&, const AiProviderEnvironment&) {
      return std::vector<std::shared_ptr<AiProvider>>(fakes.begin(), fakes.end());
    };
    // Requests to this fake stay pending until released, which keeps the loading scene in its
    // phase. That scene picks no provider, so it relies on the sheet starting with "openai".
    m_held->holdAll();
    AiGenerationResult reply;
    reply.outputs.push_back({AiOutputType::text, QString::fromUtf8(kSampleReply), std::nullopt, std::nullopt,
                             QStringLiteral("application/json")});
    m_answering->setDefaultResult(reply);
    container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        projectPathsProvider.overrideWithValue(ProjectPaths::withRoot(root())),
        projectSessionManagerProvider.overrideWithValue(manager), openProjectPackageFromSession(),
        aiGenerationRuntimeSetupProvider.overrideWithValue(runtime)});
  }

  // Ilse in two novels of the project, with an assignment in the first.
  QString character() {
    // The scenes share one tour, so the id is remembered. Without this check each scene would add
    // another Ilse and two more novels.
    if (!m_character.isEmpty()) return m_character;
    const auto session = open(project);
    ProjectDatabase& database = session->database();
    m_character = CreateCharacterService(m_clock).create(database, session->package(), QStringLiteral("Ilse Varn"),
                                                         project);
    CreateStoryService stories(m_clock);
    StoryRepositoryImpl drafts(database, project, m_clock);
    const QString first = stories.createStory(database, session->package(), project, QStringLiteral("The Salt Roads"));
    // A text's place in the list becomes its chapter number: the third one holds "thirty-one
    // winters on the salt roads", which the reply cites from chapter 3. The second never names the
    // character.
    const QStringList texts{
        "Ilse Varn shook the rain from her ash-blonde braid and fixed the guard with grey eyes that missed no toll mark. "
        "She waited the guard out.",
        "The caravan left without her.",
        "After thirty-one winters on the salt roads, Ilse Varn knew she would not turn back."};
    int n = 0;
    for (const QString& text : texts) {
      // Counts up before use, because chapters are numbered from 1. Each chapter gets a single
      // scene.
      ++n;
      const QString chapter = stories.createChapter(database, first, n, QStringLiteral("Chapter %1").arg(n));
      drafts.saveSceneDraft(stories.createScene(database, first, chapter, 1, QStringLiteral("Scene")), text);
    }
    // This novel gets no chapters and no assignment, so the card has an unassigned novel to show
    // beside the assigned one.
    stories.createStory(database, session->package(), project, QStringLiteral("Kabut di Lembah"));
    NarrativeAssignmentRepository(database, project)
        .saveAssignment(NarrativeAssignment(first, m_character, {NarrativeRole::protagonist, NarrativeRole::supporting},
                                            NarrativeImportance::major, NarrativePov::yes));
    return m_character;
  }

  // Returns a builder and does no work yet: the character is created and the container read when
  // the scene is built. The builder captures the tour by pointer, so the tour must outlive it.
  std::function<QWidget*()> workspace(const QString& section, QSize size) {
    return [this, section, size]() -> QWidget* {
      auto* frame = new QWidget;
      frame->setFixedSize(size);
      auto* layout = new QVBoxLayout(frame);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->addWidget(new CharacterWorkspaceScreen(*container, character(), section));
      new NoticeHost(frame);
      return frame;
    };
  }

  // The runtime setup takes the address of this object, so it has to live as long as the tour and
  // not just during the constructor.
  FakeTimerSource m_aiTimers;
  std::shared_ptr<FakeAiProvider> m_held = std::make_shared<FakeAiProvider>(QStringLiteral("openai"));
  std::shared_ptr<FakeAiProvider> m_answering = std::make_shared<FakeAiProvider>(QStringLiteral("gemini"));
  std::shared_ptr<FakeAiProvider> m_failing = std::make_shared<FakeAiProvider>(QStringLiteral("ollama"));
  QString m_character;
};

// The card may not exist on early polls, which counts as not ready.
bool storyShown(QWidget* root) {
  auto* card = root->findChild<NarrativeAssignmentCard*>();
  return card != nullptr && card->loadState() == NarrativeAssignmentCard::Load::loaded;
}

// Searches the top-level windows because closeSheet has no scene widget to start from. A rejected
// sheet that has not been deleted yet is passed over as invisible.
CharacterTraitExtractionSheet* openSheet() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* sheet = qobject_cast<CharacterTraitExtractionSheet*>(window); sheet != nullptr && sheet->isVisible()) {
      return sheet;
    }
  }
  return nullptr;
}

// Opens the sheet from the trigger, runs `start` on it once its novels are
// there, and is ready once it shows `phase`.
std::function<bool(QWidget*)> sheetIn(CharacterTraitExtractionSheet::Phase phase,
                                      std::function<void(CharacterTraitExtractionSheet*)> start) {
  // The check is called many times and may be copied as a std::function, so both flags live behind
  // shared pointers and all copies see the same progress.
  auto opened = std::make_shared<bool>(false);
  auto started = std::make_shared<bool>(false);
  return [phase, start, opened, started](QWidget* root) {
    CharacterTraitExtractionSheet* sheet = openSheet();
    if (sheet == nullptr) {
      auto* trigger = root->findChild<QWidget*>(QStringLiteral("trait-extract-trigger"));
      // The sheet can take several polls to appear after the click; the flag stops a second click
      // from opening another one.
      if (!*opened && trigger != nullptr && trigger->isVisible()) {
        *opened = true;
        QTest::mouseClick(trigger, Qt::LeftButton, {}, trigger->rect().center());
      }
      return false;
    }
    // `start` runs once, after a novel is chosen. Without the flag each poll would launch another
    // analysis.
    if (!*started && sheet->novelId()) {
      *started = true;
      if (start) start(sheet);
    }
    // The phase alone is not enough: the consent scene could otherwise count as ready before a
    // novel had been chosen.
    return *started && sheet->phase() == phase;
  };
}

// With no sheet open this only drains pending events.
void closeSheet() {
  if (CharacterTraitExtractionSheet* sheet = openSheet()) sheet->reject();
  drainEvents();
}

std::vector<TourScene> storyScenes(CharacterStoryTour& tour) {
  using Phase = CharacterTraitExtractionSheet::Phase;
  const QSize wide(1280, 860);
  std::vector<TourScene> scenes;
  scenes.push_back({"character-story", tour.workspace(QStringLiteral("Story"), wide), storyShown});
  scenes.push_back({"character-story-narrow", tour.workspace(QStringLiteral("Story"), {720, 900}), storyShown});
  scenes.push_back({"character-trait-sheet-consent", tour.workspace(QStringLiteral("AI Assets"), wide),
                    sheetIn(Phase::consent, nullptr), closeSheet});
  scenes.push_back({"character-trait-sheet-loading", tour.workspace(QStringLiteral("AI Assets"), wide),
                    sheetIn(Phase::loading,
                            [](CharacterTraitExtractionSheet* sheet) { async::launch(sheet->analyze()); }),
                    [&tour] {
                      // The sheet closes before the request is released, so the late reply cannot
                      // move a visible sheet on to its proposals.
                      closeSheet();
                      // The held request ends too, so nothing waits past the tour.
                      for (const QString& request : tour.m_held->started) {
                        // `started` lists requests by when they began, not by whether they are
                        // still pending, hence the check before each release.
                        if (tour.m_held->isWaiting(request)) tour.m_held->release(request);
                      }
                      drainEvents();
                    }});
  scenes.push_back({"character-trait-sheet-proposals", tour.workspace(QStringLiteral("AI Assets"), wide),
                    sheetIn(Phase::proposals,
                            [](CharacterTraitExtractionSheet* sheet) {
                              // The provider is chosen before the analysis starts, so that the
                              // request goes to the fake that answers.
                              sheet->setProviderId(QStringLiteral("gemini"));
                              async::launch(sheet->analyze());
                            }),
                    closeSheet});
  scenes.push_back({"character-trait-sheet-failed", tour.workspace(QStringLiteral("AI Assets"), wide),
                    sheetIn(Phase::failed,
                            [&tour](CharacterTraitExtractionSheet* sheet) {
                              // Arms the failure before the analysis, as failNext applies to the
                              // next request. The message is what the failed phase has to display.
                              tour.m_failing->failNext(std::make_exception_ptr(StateError(QStringLiteral(
                                  "Ollama is not reachable at http://127.0.0.1:11434. Start Ollama and try again."))));
                              sheet->setProviderId(QStringLiteral("ollama"));
                              async::launch(sheet->analyze());
                            }),
                    closeSheet});
  return scenes;
}

// Receives the function itself, not its result, so the scenes are built only when it is called
// with a tour.
const TourScenes<CharacterStoryTour> kCharacterStory("character_story", storyScenes);

}  // namespace
}  // namespace zelk::testing
