// Trait extraction without a provider: the exact instruction text, the
// manuscript of a fixture novel, the reply parser's every refusal and how a
// proposal changes a character.
#include "character_session_fixture.h"
#include "features/character/application/character_trait_extraction_service.h"
#include "features/story/application/create_story_service.h"
#include "features/story/data/story_repository_impl.h"
#include "support/thrown.h"

namespace zelk::testing {
namespace {

// The message of what `call` throws; empty when it throws nothing.
template <class Call>
QString traitFailure(Call call) {
  // Catches ZelkException and nothing else, so an unrelated exception leaves the helper and fails
  // the test instead of being compared as text.
  try {
    call();
  } catch (const ZelkException& error) {
    return error.message();
  }
  return QString();
}

TEST(CharacterTraitExtractor, TheInstructionTextIsExact) {
  const QString prompt =
      CharacterTraitExtractor::buildExtractionPrompt(QStringLiteral("Ada"), QStringLiteral("== Chapter 1: A ==\nAda."));
  // The comparison covers the full string, so a changed word, field name or line break in the
  // prompt must be repeated here. The manuscript comes last, with nothing after it.
  EXPECT_EQ(prompt,
            QStringLiteral(
                "You are extracting physical and personality traits of the character \"Ada\" from the manuscript "
                "excerpt below.\n"
                "Respond ONLY with a JSON object, no prose.\n"
                "Schema: {\"traits\":[{\"field\":\"...\",\"value\":\"...\",\"tag\":\"explicit\"|\"inferred\","
                "\"citations\":[{\"chapter\":N,\"quote\":\"...\"}]}],\"unknown\":[\"field\",...]}\n"
                "Allowed field names: gender, age, heightCm, hair, eyes, skin, voice, personality.\n"
                "Every trait MUST carry at least one citation quoting the manuscript verbatim with its chapter number. "
                "Use tag \"explicit\" only when the text states the trait directly; otherwise \"inferred\". List "
                "fields the text never mentions under \"unknown\" instead of guessing.\n"
                "\n"
                "MANUSCRIPT:\n"
                "== Chapter 1: A ==\nAda."));
  // The length limit counts QChar units, not bytes: 24000 times U+00E4 passes uncut although it
  // takes 48000 bytes in UTF-8. One unit more is cut back to 24000 and marked with "\n[...]". The
  // leading ":\n" in both checks also proves that nothing was dropped from the front.
  const QString whole(24000, QChar(0x00E4));
  EXPECT_TRUE(CharacterTraitExtractor::buildExtractionPrompt("Ada", whole).endsWith(QStringLiteral(":\n") + whole));
  EXPECT_TRUE(CharacterTraitExtractor::buildExtractionPrompt("Ada", whole + QLatin1Char('x'))
                  .endsWith(QStringLiteral(":\n") + whole + QStringLiteral("\n[...]")));
  EXPECT_EQ(traitFailure([] { CharacterTraitExtractor::buildExtractionPrompt("Ada", QStringLiteral(" \n ")); }),
            QStringLiteral("Manuscript excerpt must not be empty."));
}

TEST(CharacterTraitExtractor, TheReplyParserAcceptsQuotedTraitsAndNamesEveryFault) {
  // One reply with several lenient spots: value and quote are trimmed, chapter 3.9 is truncated to
  // 3, and of the unknown list ["eyes",4,null] the string survives while the number and the null
  // are dropped.
  const QString hair = QStringLiteral(
      R"({"traits":[{"field":"hair","value":" black ","tag":"explicit","citations":[{"chapter":3.9,"quote":" her black hair "}]}],)"
      R"("unknown":["eyes",4,null]})");
  const TraitProposalResult parsed = CharacterTraitExtractor::parseProposals(hair);
  ASSERT_EQ(parsed.proposals.size(), 1U);
  EXPECT_EQ(parsed.proposals[0],
            (TraitProposal{QStringLiteral("hair"), QStringLiteral("black"), {{3, QStringLiteral("her black hair")}}}));
  EXPECT_EQ(parsed.unknown, QStringList{QStringLiteral("eyes")});
  // A Markdown code fence around the JSON is removed before parsing, so the result equals that of
  // the bare reply.
  EXPECT_EQ(CharacterTraitExtractor::parseProposals(QStringLiteral("```json\n") + hair + QStringLiteral("\n```")),
            parsed);
  // An empty traits array is a valid answer and a missing unknown list reads as empty, whereas a
  // missing traits key is refused in the table below.
  EXPECT_EQ(CharacterTraitExtractor::parseProposals(QStringLiteral(R"({"traits":[]})")), TraitProposalResult{});

  // A valid citation shared by rows about a bad field or value, so that no second fault could be
  // reported in place of the one meant.
  const QString quoted = QStringLiteral(R"("citations":[{"chapter":1,"quote":"q"}])");
  const struct {
    QString reply;
    QString message;
  } faults[] = {
      {"She has black hair.", "Provider reply is not valid JSON."},
      {"```", "Provider reply is not valid JSON."},
      {"[1]", "Provider reply must be a JSON object with traits/unknown."},
      {"{}", "Missing \"traits\" array in reply."},
      {R"({"traits":{}})", "Missing \"traits\" array in reply."},
      {R"({"traits":[1]})", "Trait entry must be an object."},
      {R"({"traits":[{"field":"height","value":"tall",)" + quoted + "}]}",
       "Trait field \"height\" is not a profile field."},
      {R"({"traits":[{"value":"tall",)" + quoted + "}]}", "Trait field \"null\" is not a profile field."},
      {R"({"traits":[{"field":"Hair","value":"x",)" + quoted + "}]}", "Trait field \"Hair\" is not a profile field."},
      {R"({"traits":[{"field":"hair"}]})", "Trait field \"hair\" is not a profile field."},
      {R"({"traits":[{"field":"hair","value":"  ",)" + quoted + "}]}", "Trait \"hair\" has an empty value."},
      {R"({"traits":[{"field":"hair","value":"x",)" + quoted + R"(},{"field":"eyes","value":"grey","citations":[]}]})",
       "Trait \"eyes\" has no citations; proposals must be quoted."},
      {R"({"traits":[{"field":"hair","value":"x","citations":[1]}]})", "Citation must be an object."},
      {R"({"traits":[{"field":"hair","value":"x","citations":[{"chapter":"3","quote":"q"}]}]})",
       "Citation needs a numeric chapter and a non-empty quote."},
      {R"({"traits":[{"field":"hair","value":"x","citations":[{"chapter":3,"quote":" "}]}]})",
       "Citation needs a numeric chapter and a non-empty quote."},
      {R"({"traits":[{"field":"hair","value":"x","citations":[{"chapter":3}]}]})",
       "Citation needs a numeric chapter and a non-empty quote."},
  };
  // The rows fix more than the wording. Field names match exactly, so "height" and "Hair" are
  // refused, and an absent field is reported as "null". A chapter given as the string "3" is not a
  // number. A good hair trait followed by an uncited eyes trait still throws: one bad entry
  // refuses the whole reply.
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.reply.toStdString());
    EXPECT_EQ(traitFailure([&] { CharacterTraitExtractor::parseProposals(fault.reply); }), fault.message);
  }
  // A field, value or quote of another type is refused too, in words of its own.
  for (const QString& reply : {QStringLiteral(R"({"traits":[{"field":1,"value":"x"}]})"),
                              QStringLiteral(R"({"traits":[{"field":"hair","value":2}]})"),
                              QStringLiteral(R"({"traits":[{"field":"hair","value":"x","citations":[{"chapter":1,"quote":5}]}]})")}) {
    EXPECT_FALSE(traitFailure([&] { CharacterTraitExtractor::parseProposals(reply); }).isEmpty());
  }
}

TEST(CharacterTraitExtractor, ApplyingATraitChangesOneField) {
  CharacterModel ada;
  ada.age = 20;
  ada.heightCm = 160.0;
  // The first number in the text counts: "30-35" gives 30 and "170-175 cm" gives 170. A comma
  // reads as a decimal point, so "1,75 m" gives 1.75 with no conversion of units, and "1.80.5"
  // stops at the second point with 1.8. Text without digits keeps the old value, and so does
  // 99999999999999999999, which does not fit qint64.
  const struct {
    const char* field;
    const char* value;
    std::optional<qint64> age;
    std::optional<double> height;
  } cases[] = {
      {"age", "30 years", 30, 160.0},   {"age", "30-35", 30, 160.0},        {"age", "thirty", 20, 160.0},
      {"age", "99999999999999999999", 20, 160.0},
      {"heightCm", "1,75 m", 20, 1.75}, {"heightCm", "180 cm", 20, 180.0},  {"heightCm", "170-175 cm", 20, 170.0},
      {"heightCm", "1.80.5", 20, 1.8},  {"heightCm", "tall", 20, 160.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.value);
    const CharacterModel next = applyTraitToModel(ada, QString::fromUtf8(c.field), QString::fromUtf8(c.value));
    EXPECT_EQ(next.age, c.age);
    EXPECT_EQ(next.heightCm, c.height);
  }
  CharacterModel skin = ada;
  skin.skin = QStringLiteral("olive");
  EXPECT_EQ(applyTraitToModel(ada, QStringLiteral("skin"), QStringLiteral("olive")), skin);
  // An unknown name throws instead of returning the character unchanged; "height" is not accepted
  // as a short form of heightCm.
  EXPECT_EQ(traitFailure([&] { applyTraitToModel(ada, QStringLiteral("height"), QStringLiteral("1")); }),
            QStringLiteral("Unknown trait field \"height\"."));
}

// Builds novels through the story service and reads them back as the manuscript a prompt would
// carry. Tests must call openNewProject() first, because both helpers use the session's database
// and the project id.
class TraitManuscriptTest : public CharacterSessionTest {
 protected:
  // Makes one story titled "Novel" from pairs of chapter title and scene drafts and returns its
  // id. A null QString stands for a scene whose draft is not saved at all, while a blank one such
  // as "   " is saved.
  QString novel(const std::vector<std::pair<QString, QStringList>>& chapters) {
    ProjectDatabase& database = session()->database();
    CreateStoryService stories(m_clock);
    const QString story = stories.createStory(database, session()->package(), package.projectId(), "Novel");
    StoryRepositoryImpl repository(database, package.projectId(), m_clock);
    int n = 0;
    for (const auto& [title, drafts] : chapters) {
      const QString chapter = stories.createChapter(database, story, ++n, title);
      int s = 0;
      for (const QString& draft : drafts) {
        const QString scene = stories.createScene(database, story, chapter, ++s, QStringLiteral("Scene"));
        if (!draft.isNull()) repository.saveSceneDraft(scene, draft);
      }
    }
    return story;
  }
  QString manuscript(const QString& story, const QString& name = QStringLiteral("Ada")) {
    return blockingWait(
        CharacterTraitExtractionService::buildManuscript(session()->database(), name, package.projectId(), story));
  }
};

TEST_F(TraitManuscriptTest, OnlyChaptersNamingTheCharacterAreSentUnderTheirOwnNumbers) {
  openNewProject();
  // Noon is sent because its third scene has "ADA": the match ignores case, and one hit brings in
  // the chapter's other scenes, less the blank one. Dusk matches because "adalyn" contains the
  // name. Empty, Blank and Elsewhere are left out without renumbering, so chapter 5 follows
  // chapter 2.
  const QString story = novel({{"Dawn", {" Ada walked in. "}},
                               {"Noon", {"The room was cold.", "  ", "ADA spoke."}},
                               {"Empty", {QString()}},
                               {"Blank", {"   "}},
                               {"Dusk", {"Then adalyn slept."}},
                               {"Elsewhere", {"Bob alone."}}});
  EXPECT_EQ(manuscript(story), QStringLiteral("== Chapter 1: Dawn ==\nAda walked in.\n\n"
                                              "== Chapter 2: Noon ==\nThe room was cold.\n\nADA spoke.\n\n"
                                              "== Chapter 5: Dusk ==\nThen adalyn slept."));
  EXPECT_EQ(manuscript(story, QStringLiteral("Cyd")), QString());
  // The provider stub answers with an empty string, which is not JSON. Getting the manuscript
  // message instead shows that the empty excerpt was refused before a reply was parsed.
  EXPECT_EQ(traitFailure([&] {
              blockingWait(CharacterTraitExtractionService::extractProposals(
                  "Cyd", [](QString) -> QCoro::Task<QString> { co_return QString(); }, manuscript(story, "Cyd")));
            }),
            QStringLiteral("Manuscript excerpt must not be empty."));
  EXPECT_EQ(traitFailure([&] { manuscript(QStringLiteral("missing")); }), QStringLiteral("Story not found"));

  // The heading "== Chapter 1: T ==\n" is 19 units.
  const QString whole = novel({{"T", {QStringLiteral("Ada") + QString(23978, QChar(0x00E4))}}});
  // The heading counts towards the limit: 19 + 3 + 23978 = 24000 units, which still passes uncut.
  EXPECT_EQ(manuscript(whole).size(), 24000);
  const QString longer = novel({{"T", {QStringLiteral("Ada") + QString(23979, QChar(0x00E4))}}});
  const QString cut = manuscript(longer);
  // 24001 units are cut to 24000, and the 6 units of "\n[...]" come on top, so a cut manuscript is
  // longer than the limit.
  EXPECT_EQ(cut.size(), 24006);
  EXPECT_TRUE(cut.endsWith(QStringLiteral("\u00E4\n[...]")));
}

TEST_F(TraitManuscriptTest, NovelsAreTheProjectsStories) {
  openNewProject();
  const QString first = novel({});
  const QString second = novel({});
  // Both stories start as "Novel". Changing one row directly shows that titles are read from the
  // stories table and that createStory returned the asset id.
  session()->database().execute(QStringLiteral("UPDATE stories SET title = 'Second' WHERE asset_id = ?"), {second});
  const std::vector<NovelOption> novels =
      blockingWait(CharacterTraitExtractionService::listNovels(session()->database(), package.projectId()));
  EXPECT_EQ(novels, (std::vector<NovelOption>{{first, QStringLiteral("Novel")}, {second, QStringLiteral("Second")}}));
}

}  // namespace
}  // namespace zelk::testing
