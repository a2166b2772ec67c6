// The trait extraction sheet over an open project whose AI runtime holds
// fake providers: consent, analysis, proposals, apply and undo, and every
// way it fails.
#include "ai/ai_test_support.h"
#include "character_session_fixture.h"
#include "features/ai/application/ai_generation_runtime_provider.h"
#include "features/character/presentation/character_trait_extraction_sheet.h"
#include "features/story/application/create_story_service.h"
#include "features/story/data/story_repository_impl.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_context.h"
#include "support/in_memory_credential_store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>

namespace zelk::testing {
namespace {

// Drives the sheet through its buttons and checks the result in its labels, in the stored
// character and in the project's command history. A test first opens a project with three fake
// providers, since the other helpers need the session and the fakes, then adds a character and
// drafts, sets a reply and opens the sheet. Some tests hold a request at the provider to look at
// the sheet, or close it, in the middle of an analysis. This reply proposes hair twice, at indexes
// 0 and 2, with eyes at 1 between them, which lets the order of ticking decide the outcome.
const QString kReply = QStringLiteral(
    R"({"traits":[)"
    R"({"field":"hair","value":"black","tag":"explicit","citations":[{"chapter":1,"quote":"her black hair"}]},)"
    R"({"field":"eyes","value":"grey","tag":"explicit","citations":[{"chapter":1,"quote":"grey eyes"}]},)"
    R"({"field":"hair","value":"red","tag":"inferred","citations":[{"chapter":1,"quote":"the red dye"}]}],)"
    R"("unknown":["voice"]})");

class TraitSheetTest : public CharacterSessionTest {
 protected:
  // Must run before any other helper: it fills `fakes` and opens the project that session()
  // returns.
  void openWithProviders() {
    for (const char* id : {"openai", "gemini", "ollama"}) {
      fakes[id] = std::make_shared<FakeAiProvider>(QString::fromLatin1(id));
    }
    AiGenerationRuntimeSetup s;
    s.store = std::make_shared<InMemoryCredentialStore>();
    s.timers = &aiTimers;
    s.clock = &m_clock;
    s.downloadFolder = root() + QStringLiteral("/downloads");
    s.makeProviders = [this](const AiProviderSettings&, const AiProviderEnvironment&) {
      std::vector<std::shared_ptr<AiProvider>> all;
      // The map yields the ids in sorted order, so gemini comes first, while the sheet still
      // starts on openai.
      for (const auto& [id, fake] : fakes) all.push_back(fake);
      return all;
    };
    openNewProject({aiGenerationRuntimeSetupProvider.overrideWithValue(s)});
  }

  // `provider` must be one of the three ids from openWithProviders; another key would create an
  // empty entry in the map. The reply stays in force for later requests until it is replaced.
  void answer(const QString& provider, const QString& text) {
    AiGenerationResult result;
    AiGeneratedOutput output;
    output.type = AiOutputType::text;
    output.text = text;
    result.outputs.push_back(output);
    fakes[provider.toStdString()]->setDefaultResult(result);
  }

  // Puts the drafts into one chapter as scenes numbered from 1, in the order given.
  QString novel(const QStringList& drafts) {
    ProjectDatabase& database = session()->database();
    CreateStoryService stories(m_clock);
    const QString story = stories.createStory(database, session()->package(), package.projectId(), "Salt Roads");
    StoryRepositoryImpl repository(database, package.projectId(), m_clock);
    const QString chapter = stories.createChapter(database, story, 1, QStringLiteral("Arrival"));
    int n = 0;
    for (const QString& draft : drafts) {
      repository.saveSceneDraft(stories.createScene(database, story, chapter, ++n, QStringLiteral("Scene")), draft);
    }
    return story;
  }

  // Puts an empty widget in the window and opens the sheet over it. show() is launched and not
  // awaited, because the test has to press the sheet's buttons while it is still running.
  CharacterTraitExtractionSheet* openSheet(const QString& id, const QString& name) {
    host(new QWidget, 900, 800);
    async::launch(CharacterTraitExtractionSheet::show(window.get(), *container, id, name));
    CharacterTraitExtractionSheet* sheet = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      sheet = window->findChild<CharacterTraitExtractionSheet*>();
      return sheet != nullptr && sheet->isVisible();
    }));
    return sheet;
  }

  // Ada's sheet, its analysis asked of the OpenAI fake and held there.
  CharacterTraitExtractionSheet* analysisHeldOfAda(QString* id) {
    openWithProviders();
    *id = createCharacter(QStringLiteral("Ada"));
    novel({QStringLiteral("Ada shook out her black hair.")});
    answer("openai", kReply);
    // Holding has to begin before the analysis is started, or the reply could arrive at once.
    fakes["openai"]->holdAll();
    CharacterTraitExtractionSheet* sheet = openSheet(*id, QStringLiteral("Ada"));
    analyse(sheet);
    // One started request means that the analysis has reached the provider and is waiting there.
    // On a timeout the caller gets null and must check for it.
    if (!waitUntil([&] { return fakes["openai"]->started.size() == 1; })) return nullptr;
    return sheet;
  }

  // Returns the first match that is not hidden within `root`, so a widget belonging to a phase
  // that is not on show is skipped. isVisibleTo leaves aside whether `root` itself is on screen.
  template <typename T = QWidget>
  static T* shown(QWidget* root, const QString& name) {
    for (auto* widget : root->findChildren<T*>(name)) {
      if (widget->isVisibleTo(root)) return widget;
    }
    return nullptr;
  }
  // An empty result can mean a missing label, a hidden one or one without text.
  static QString textOf(QWidget* root, const QString& name) {
    auto* label = shown<QLabel>(root, name);
    return label != nullptr ? label->text() : QString();
  }
  // Waits until the button is enabled, since click() on a disabled button is ignored and the test
  // would then wait for a phase that never comes.
  static void analyse(CharacterTraitExtractionSheet* sheet) {
    ASSERT_TRUE(waitUntil([&] {
      auto* button = shown<QPushButton>(sheet, QStringLiteral("trait-analyze"));
      return button != nullptr && button->isEnabled();
    }));
    shown<QPushButton>(sheet, QStringLiteral("trait-analyze"))->click();
  }
  // Events are drained after the phase changes, so queued updates to the widgets are done before a
  // test looks them up.
  static void waitFor(CharacterTraitExtractionSheet* sheet, CharacterTraitExtractionSheet::Phase phase) {
    ASSERT_TRUE(waitUntil([&] { return sheet->phase() == phase; }));
    drainEvents();
  }
  // Ids are not known in advance, so each entry is given as its label and the length of its id, as
  // in "Apply extracted traits:36". Several entries would be joined by commas.
  QString history() {
    return shell(QStringLiteral("SELECT group_concat(label || ':' || length(id), ',') FROM command_history_entries;"));
  }

  std::map<std::string, std::shared_ptr<FakeAiProvider>> fakes;
  FakeTimerSource aiTimers;
};

TEST_F(TraitSheetTest, TickedProposalsApplyAsOneUndoableUpdateTheLastTickedWinning) {
  openWithProviders();
  const QString id = createCharacter(QStringLiteral("Ada"));
  // The spaces around the first draft are deliberate: the prompt checked below must contain it
  // trimmed, with a blank line between the two scenes.
  novel({QStringLiteral(" Ada shook out her black hair. "), QStringLiteral("The road was long.")});
  answer("openai", kReply);
  CharacterTraitExtractionSheet* sheet = openSheet(id, QStringLiteral("Ada"));
  EXPECT_EQ(textOf(sheet, QStringLiteral("trait-title")), QStringLiteral("Ekstraksi ciri dari naskah — Ada"));
  analyse(sheet);
  waitFor(sheet, CharacterTraitExtractionSheet::Phase::proposals);

  ASSERT_EQ(fakes["openai"]->requests.size(), 1U);
  EXPECT_EQ(fakes["openai"]->requests[0].prompt,
            CharacterTraitExtractor::buildExtractionPrompt(
                QStringLiteral("Ada"),
                QStringLiteral("== Chapter 1: Arrival ==\nAda shook out her black hair.\n\nThe road was long.")));
  // Three proposals for two fields: the two values for hair are both offered and not merged.
  EXPECT_EQ(textOf(sheet, QStringLiteral("trait-title")), QStringLiteral("Proposal (3) — centang yang benar"));
  EXPECT_EQ(textOf(sheet, QStringLiteral("trait-unknown-chip")), QStringLiteral("unknown: voice"));
  auto* apply = shown<QPushButton>(sheet, QStringLiteral("trait-apply"));
  // Nothing is ticked yet, so there is nothing to apply.
  EXPECT_FALSE(apply->isEnabled());
  // Ticking 2, 1, 0 and then 1 again takes 1 back out and leaves {2, 0}. The selection keeps the
  // order of ticking and is not sorted by index.
  shown<QCheckBox>(sheet, QStringLiteral("trait-proposal-tick-2"))->click();
  shown<QCheckBox>(sheet, QStringLiteral("trait-proposal-tick-1"))->click();
  shown<QCheckBox>(sheet, QStringLiteral("trait-proposal-tick-0"))->click();
  shown<QCheckBox>(sheet, QStringLiteral("trait-proposal-tick-1"))->click();
  EXPECT_EQ(sheet->selected(), (std::vector<int>{2, 0}));
  EXPECT_EQ(apply->text(), QStringLiteral("Terapkan (2)"));
  apply->click();
  ASSERT_TRUE(waitUntil([&] { return window->findChild<CharacterTraitExtractionSheet*>() == nullptr; }));
  // Red (2) is applied first and black (0) after it, so black stays. Going by index would have
  // ended with red.
  EXPECT_EQ(character(id).hair, QStringLiteral("black"));
  EXPECT_EQ(character(id).eyes, QString());
  // Two proposals make a single history entry, which is why one undo below is enough.
  EXPECT_EQ(history(), QStringLiteral("Apply extracted traits:36"));

  // The undo is asynchronous; blocking on it ensures it has finished before the character is read
  // again.
  blockingWait(bus().undo());
  EXPECT_EQ(character(id).hair, QString());

  // A proposal that changes nothing is still one update.
  answer("openai", QStringLiteral(R"({"traits":[{"field":"age","value":"unknown","citations":[{"chapter":1,"quote":"q"}]}]})"));
  sheet = openSheet(id, QStringLiteral("Ada"));
  analyse(sheet);
  waitFor(sheet, CharacterTraitExtractionSheet::Phase::proposals);
  shown<QCheckBox>(sheet, QStringLiteral("trait-proposal-tick-0"))->click();
  shown<QPushButton>(sheet, QStringLiteral("trait-apply"))->click();
  ASSERT_TRUE(waitUntil([&] { return window->findChild<CharacterTraitExtractionSheet*>() == nullptr; }));
  // The undone update is still in the table, so the new one brings the count to 2.
  EXPECT_EQ(shell(QStringLiteral("SELECT count(*) FROM command_history_entries WHERE label = "
                                 "'Apply extracted traits';")),
            QStringLiteral("2"));
  drainEvents();
}

TEST_F(TraitSheetTest, FailuresAreShownInTheFailedPhaseAndRetryKeepsTheChoices) {
  openWithProviders();
  const QString id = createCharacter(QStringLiteral("Zed"));
  CharacterTraitExtractionSheet* sheet = openSheet(id, QStringLiteral("Zed"));
  // textOf is empty until the label is shown, so this waits for the sheet to find that the project
  // has no novels.
  ASSERT_TRUE(waitUntil([&] { return !textOf(sheet, QStringLiteral("trait-no-novels")).isEmpty(); }));
  EXPECT_EQ(textOf(sheet, QStringLiteral("trait-no-novels")), QStringLiteral("Belum ada novel di proyek ini."));
  drainEvents();
  EXPECT_FALSE(shown<QPushButton>(sheet, QStringLiteral("trait-analyze"))->isEnabled());
  shown<QPushButton>(sheet, QStringLiteral("trait-cancel"))->click();
  ASSERT_TRUE(waitUntil([&] { return window->findChild<CharacterTraitExtractionSheet*>() == nullptr; }));

  // A name the drafts never mention: no request at all.
  novel({QStringLiteral("Ada alone.")});
  sheet = openSheet(id, QStringLiteral("Zed"));
  analyse(sheet);
  waitFor(sheet, CharacterTraitExtractionSheet::Phase::failed);
  EXPECT_EQ(textOf(sheet, QStringLiteral("trait-error")),
            QStringLiteral("Nama \"Zed\" tidak muncul di naskah novel ini, jadi tidak ada yang bisa dianalisis."));
  // The name is checked before a provider is contacted, so none of the three fakes may have seen a
  // request.
  for (const auto& [provider, fake] : fakes) EXPECT_TRUE(fake->requests.empty()) << provider;
  shown<QPushButton>(sheet, QStringLiteral("trait-close"))->click();

  // A provider error that echoes a key is shown without it; "Coba lagi"
  // asks the same provider again with the ticks cleared.
  session()->database().execute(QStringLiteral("UPDATE characters SET display_name = 'Ada' WHERE asset_id = ?"), {id});
  sheet = openSheet(id, QStringLiteral("Ada"));
  ASSERT_TRUE(waitUntil([&] { return sheet->novelId().has_value(); }));
  sheet->setProviderId(QStringLiteral("gemini"));
  // Only the next request fails; the retry further down gets whatever default reply is set by
  // then.
  fakes["gemini"]->failNext(
      std::make_exception_ptr(StateError(QStringLiteral("Rejected api_key=sk-live-4f9a8b7c6d5e4f3a2b1c"))));
  analyse(sheet);
  waitFor(sheet, CharacterTraitExtractionSheet::Phase::failed);
  const QString error = textOf(sheet, QStringLiteral("trait-error"));
  // The useful part of the message has to survive while the key is removed. The second check looks
  // for a piece from the middle of the key, so a prefix left in place would still be accepted.
  EXPECT_TRUE(error.contains(QStringLiteral("Rejected"))) << error.toStdString();
  EXPECT_FALSE(error.contains(QStringLiteral("4f9a8b7c6d5e"))) << error.toStdString();

  // A reply that arrives but cannot be parsed also ends in the failed phase, with its own message.
  answer("gemini", QStringLiteral("not json"));
  shown<QPushButton>(sheet, QStringLiteral("trait-retry"))->click();
  waitFor(sheet, CharacterTraitExtractionSheet::Phase::failed);
  EXPECT_TRUE(textOf(sheet, QStringLiteral("trait-error")).contains(QStringLiteral("Provider reply is not valid JSON.")));
  // The failed request and its retry make 2. The openai fake saw none, so the retry kept the
  // chosen provider and did not fall back to the one the sheet starts with.
  EXPECT_EQ(fakes["gemini"]->requests.size(), 2U);
  EXPECT_TRUE(fakes["openai"]->requests.empty());

  answer("gemini", kReply);
  shown<QPushButton>(sheet, QStringLiteral("trait-retry"))->click();
  waitFor(sheet, CharacterTraitExtractionSheet::Phase::proposals);
  // Proposal 1 is the grey eyes; this tick has to last through both failed applies below.
  shown<QCheckBox>(sheet, QStringLiteral("trait-proposal-tick-1"))->click();

  // A failing update keeps the proposals and says why; nothing changes.
  session()->database().execute(QStringLiteral(
      "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON characters BEGIN SELECT RAISE(ABORT, 'disk is busy'); END;"));
  // A TEMP trigger belongs to the connection that created it and is not stored in the project
  // file. It stops this update because the command writes through the session's own database
  // connection.
  shown<QPushButton>(sheet, QStringLiteral("trait-apply"))->click();
  ASSERT_TRUE(waitUntil([&] { return notice().startsWith(QStringLiteral("Identity update failed: ")); }));
  EXPECT_TRUE(notice().contains(QStringLiteral("disk is busy")));
  // After a refused update the user can press apply again without paying for a new analysis: the
  // sheet stays open on its proposals.
  EXPECT_EQ(sheet->phase(), CharacterTraitExtractionSheet::Phase::proposals);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(character(id).eyes, QString());
  // Has to go before the next statement, which itself updates `characters` and would be refused
  // too.
  session()->database().execute(QStringLiteral("DROP TRIGGER temp.refuse;"));

  // A character of another project cannot be applied to; "Coba lagi"
  // then analyses again from no ticks.
  session()->database().execute(QStringLiteral("UPDATE characters SET project_id = 'elsewhere' WHERE asset_id = ?"),
                                {id});
  // The earlier tick still stands, so nothing is ticked again. Unlike the refused update, a
  // character that cannot be found moves the sheet to its failed phase.
  shown<QPushButton>(sheet, QStringLiteral("trait-apply"))->click();
  waitFor(sheet, CharacterTraitExtractionSheet::Phase::failed);
  EXPECT_EQ(textOf(sheet, QStringLiteral("trait-error")), QStringLiteral("Karakter tidak ditemukan di proyek aktif."));
  // The failed phase alone does not clear the ticks; the retry does.
  EXPECT_EQ(sheet->selected(), std::vector<int>{1});
  shown<QPushButton>(sheet, QStringLiteral("trait-retry"))->click();
  waitFor(sheet, CharacterTraitExtractionSheet::Phase::proposals);
  EXPECT_TRUE(sheet->selected().empty());
  // The four are the provider error, the reply that was not JSON, the good reply and this last
  // retry.
  EXPECT_EQ(fakes["gemini"]->requests.size(), 4U);
  sheet->reject();
  drainEvents();
}

// Closing the sheet does not cancel the request. Its reply must still be recorded in the prompt
// history, but must not touch the character.
TEST_F(TraitSheetTest, AClosedSheetDropsALateResultWhileTheRequestCompletes) {
  QString id;
  CharacterTraitExtractionSheet* sheet = analysisHeldOfAda(&id);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->phase(), CharacterTraitExtractionSheet::Phase::loading);
  sheet->reject();
  ASSERT_TRUE(waitUntil([&] { return window->findChild<CharacterTraitExtractionSheet*>() == nullptr; }));

  fakes["openai"]->release(fakes["openai"]->started[0]);
  // The sheet is gone, so its phase cannot be watched. The row in the prompt history is the sign
  // that the request has finished, and only after it do the checks below mean anything.
  ASSERT_TRUE(waitUntil([&] {
    return shell(QStringLiteral("SELECT count(*) FROM ai_prompt_history WHERE provider = 'openai';")) ==
           QLatin1String("1");
  }));
  drainEvents();
  // Zero also shows that creating the character and the novel through the services leaves no
  // command entries, so a trait update would stand out.
  EXPECT_EQ(shell(QStringLiteral("SELECT count(*) FROM command_history_entries;")), QStringLiteral("0"));
  EXPECT_EQ(character(id).hair, QString());
}

// The analysis may take a while: its spinner must stand out from the sheet
// in either theme, not be drawn white on white.
TEST_F(TraitSheetTest, TheLoadingSpinnerStandsOutInEitherTheme) {
  QString id;
  CharacterTraitExtractionSheet* sheet = analysisHeldOfAda(&id);
  ASSERT_NE(sheet, nullptr);
  // The request is held, so the spinner stays on screen while both themes are tried.
  waitFor(sheet, CharacterTraitExtractionSheet::Phase::loading);
  QWidget* spinner = shown(sheet, QStringLiteral("trait-progress"));
  ASSERT_NE(spinner, nullptr);
  // The theme context is one shared instance that outlives the test, so the state before the test
  // is remembered for the reset at the end.
  const bool themed = ZelkThemeContext::instance().hasTheme();
  for (const bool dark : {false, true}) {
    ZelkThemeContext::instance().apply(dark ? ZelkTheme::dark() : ZelkTheme::light());
    drainEvents();
    const QImage picture = sheet->grab().toImage();
    // Widget coordinates are used as pixel positions in the picture, which holds while the device
    // pixel ratio is 1.
    const QRect area(spinner->mapTo(sheet, QPoint(0, 0)), spinner->size());
    // Takes the background from a point 6 pixels above and to the left of the spinner, which must
    // lie inside the sheet and on plain ground.
    const QColor ground = picture.pixelColor(area.topLeft() - QPoint(6, 6));
    // 1 is the contrast of a colour with itself, the lowest possible. White on white would stay
    // there and fail the check below.
    double strongest = 1;
    // QRect's bottom() and right() are the last row and column inside the area, hence `<=`. The
    // strongest pixel counts, because gaps and soft edges of the spinner are close to the ground
    // colour.
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        strongest = std::max(strongest, contrastRatio(picture.pixelColor(x, y), ground));
      }
    }
    EXPECT_GE(strongest, 3.0) << (dark ? "dark" : "light") << " ground " << ground.name().toStdString();
  }
  if (!themed) ZelkThemeContext::instance().reset();
  // Lets the held request finish and waits for the result, so that no analysis is still pending
  // when the fixture is torn down.
  fakes["openai"]->release(fakes["openai"]->started[0]);
  waitFor(sheet, CharacterTraitExtractionSheet::Phase::proposals);
  sheet->reject();
  drainEvents();
}

}  // namespace
}  // namespace zelk::testing
