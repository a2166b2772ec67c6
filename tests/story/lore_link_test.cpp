// Lore links in scene text: the query at the caret, suggestions, the link
// grammar with its renderer and rename, and retargeting every beat of a
// project when an entity is renamed.
#include "features/bible/data/lore_backlink_service.h"
#include "features/bible/domain/inline_lore_links.h"
#include "features/bible/domain/lore_link_syntax.h"
#include "story/story_fixture.h"
#include "support/async/blocking_wait.h"
#include "support/fold_write_hold.h"
#include "support/growth_ratio.h"

#include <functional>

namespace zelk::testing {
namespace {

// Checks lore links at two levels: as plain text and as stored rows. The first tests feed tables
// of literal text to the caret query, the suggester, the parser with its renderer, and the rename,
// and need no database. The fixture tests then add beats to a test database, run the backlink
// service's coroutines to their end with blockingWait and read the rows back. The text rules shown
// first, such as a backslash turning an opener into plain text and padding being ignored when
// names are matched, return there as beats that must or must not change.
TEST(LoreLinkSyntaxTest, TheQueryAtTheCaret) {
  const struct {
    const char* text;
    qsizetype caret;  // -1: the end
    // nullopt says that the caret is in no open link; an empty string says that a link is open
    // with nothing before the caret. In "Hello [[Ar" position 8 is just after the brackets, so the
    // query is empty although "Ar" follows.
    std::optional<QString> query;
  } cases[] = {
      {"Hello [[Ar", -1, QStringLiteral("Ar")},
      {"Hello [[Ar", 8, QString()},
      {"Hello [[Ar]] and", -1, std::nullopt},
      {"[[a [[b", -1, QStringLiteral("b")},
      {"[[Ar\nin", -1, std::nullopt},
      {"x \\[[Ar", -1, std::nullopt},
      {"[x [[y", -1, QStringLiteral("y")},
      {"[[Ar", -5, std::nullopt},
      {"[[Ar", 99, QStringLiteral("Ar")},
      // Between the two brackets of the opener.
      {"[[Ar", 1, std::nullopt},
      {"plain", -1, std::nullopt},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    // Only -1 is turned into the text's length. -5 and 99 are passed on as they are, so the
    // function itself must cope with a caret outside the text: no query below the start, the end's
    // query past the end.
    EXPECT_EQ(LoreLinkSyntax::activeQueryAt(text, c.caret == -1 ? text.size() : c.caret), c.query)
        << c.text << " @" << c.caret;
  }
}

// The id is derived from the name ("Ar" gives "Ar-id"), so an expected list of ids reads as a list
// of names. The catalog keeps the order given, on which the case of two equal names depends.
std::vector<LoreEntityRef> catalogOf(const QStringList& names) {
  std::vector<LoreEntityRef> catalog;
  for (const QString& name : names) catalog.push_back({name + QStringLiteral("-id"), name, QStringLiteral("lore"), {}});
  return catalog;
}

QStringList idsOf(const std::vector<LoreEntityRef>& entities) {
  QStringList ids;
  for (const LoreEntityRef& e : entities) ids << e.id;
  return ids;
}

TEST(LoreLinkSyntaxTest, SuggestionsRankExactThenPrefixThenContained) {
  // For "ar", whose case does not matter, "Ar" is exact, "Aria" and "Arx" begin with it and "Bar"
  // merely contains it.
  EXPECT_EQ(idsOf(LoreLinkSuggester::suggest(catalogOf({"Aria", "Ar", "Bar", "Arx"}), QStringLiteral("ar"))),
            (QStringList{"Ar-id", "Aria-id", "Arx-id", "Bar-id"}));
  EXPECT_TRUE(LoreLinkSuggester::suggest(catalogOf({"Ar"}), QStringLiteral("  ")).empty());

  // Twelve names of equal rank in scrambled order: the result must be sorted by name and cut to
  // eight, so "Star i" to "Star l" drop out.
  QStringList twelve;
  for (const char* suffix : {"l", "b", "k", "a", "j", "c", "i", "d", "h", "e", "g", "f"}) {
    twelve << QStringLiteral("Star ") + QLatin1String(suffix);
  }
  EXPECT_EQ(idsOf(LoreLinkSuggester::suggest(catalogOf(twelve), QStringLiteral("star"))),
            (QStringList{"Star a-id", "Star b-id", "Star c-id", "Star d-id", "Star e-id", "Star f-id", "Star g-id",
                         "Star h-id"}));

  // Both names normalize to "dark forest", so they count as one entity and the first in the
  // catalog stands for it, in the suggestions as in the exact match.
  const auto forests = catalogOf({"Dark  Forest", "DARK FOREST"});
  EXPECT_EQ(idsOf(LoreLinkSuggester::suggest(forests, QStringLiteral("dark"))), QStringList{"Dark  Forest-id"});
  EXPECT_EQ(LoreLinkSuggester::exactMatchOf(forests, QStringLiteral(" dark forest "))->id,
            QStringLiteral("Dark  Forest-id"));
  EXPECT_EQ(LoreEntityRef::normalizeName(QStringLiteral("  Dark   Forest ")), QStringLiteral("dark forest"));
}

// Puts a segment's kind and content into one string, so that a link mistaken for text fails the
// comparison even where the characters agree.
QStringList segmentsOf(const QString& text) {
  QStringList out;
  for (const InlineLoreSegment& s : InlineLoreLinkParser::parse(text)) out << s.toString();
  return out;
}

TEST(InlineLoreLinkTest, GrammarCasesRenderBackToTheirInput) {
  const struct {
    const char* text;
    QStringList segments;
  } cases[] = {
      {"", {"LoreTextSegment()"}},
      {"See [[Arin]].", {"LoreTextSegment(See )", "LoreLinkSegment(Arin)", "LoreTextSegment(.)"}},
      {"[[a]][[b]]", {"LoreLinkSegment(a)", "LoreLinkSegment(b)"}},
      {"\\[[Arin]]", {"LoreTextSegment(\\[[Arin]])"}},
      {"\\\\[[Arin]]", {"LoreTextSegment(\\\\[[Arin]])"}},
      {"[[Arin", {"LoreTextSegment([[Arin)"}},
      {"[[]]", {"LoreTextSegment([[]])"}},
      {"[[   ]]", {"LoreTextSegment([[   ]])"}},
      {"[[Ar\nin]] and [[Bo]]", {"LoreTextSegment([[Ar\nin]] and )", "LoreLinkSegment(Bo)"}},
      {"[[a [[b]]", {"LoreLinkSegment(a [[b)"}},
      {"[[ Arin ]]", {"LoreLinkSegment( Arin )"}},
      {"[[a\n[[b]]", {"LoreTextSegment([[a\n)", "LoreLinkSegment(b)"}},
      {"[[ \n [[ ]] [[c]]", {"LoreTextSegment([[ \n [[ ]] )", "LoreLinkSegment(c)"}},
      {"[[[[b]]]]", {"LoreLinkSegment([[b)", "LoreTextSegment(]])"}},
  };
  // A link runs from its opener to the first close on the same line: "[[a [[b]]" is one link named
  // "a [[b", whereas the caret query takes the last opener. A line break voids the opener before
  // it, so "[[a\n[[b]]" links just "b".
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(segmentsOf(text), c.segments) << c.text;
    // The round trip needs the parser to keep the padding of "[[ Arin ]]" in the segment; trimming
    // there would alter text that nobody edited.
    EXPECT_EQ(InlineLoreLinkRenderer::render(InlineLoreLinkParser::parse(text)), text) << c.text;
  }
}

TEST(InlineLoreLinkTest, RenamingTouchesOnlyMatchingTargets) {
  const auto rename = [](const char* text, const char* from, const char* to) {
    return InlineLoreLinkEditor::renameTarget(QString::fromUtf8(text), QString::fromUtf8(from), QString::fromUtf8(to));
  };
  // Padding is ignored for the match and is gone from the rewritten link.
  EXPECT_EQ(rename("[[ Arin ]] met [[Arin]]", "Arin", "Bo"), QStringLiteral("[[Bo]] met [[Bo]]"));
  // Case counts here, unlike in the suggester, which compares normalized names.
  EXPECT_EQ(rename("[[Arin]]", "arin", "Bo"), QStringLiteral("[[Arin]]"));
  EXPECT_EQ(rename("\\[[Arin]] and Arin", "Arin", "Bo"), QStringLiteral("\\[[Arin]] and Arin"));
  // The target is "a [[b" as a whole, so renaming "b" must not reach into it.
  EXPECT_EQ(rename("[[a [[b]]", "b", "c"), QStringLiteral("[[a [[b]]"));
  EXPECT_EQ(rename("x  [[Arin]]\n\ty", " Arin ", "Bo Ra"), QStringLiteral("x  [[Bo Ra]]\n\ty"));
}

// A rename or delete check reads every beat on the UI thread, so a beat of
// openers that never close costs no more than one pass over it.
TEST(InlineLoreLinkTest, ParsingGrowsInStepWithTheText) {
  const struct {
    const char* kind;
    std::function<QString(int)> text;
  } cases[] = {
      {"openers only", [](int n) { return QString(n, QLatin1Char('[')); }},
      {"openers before a line break and a close",
       [](int n) { return QStringLiteral("[[x").repeated(n / 3) + QStringLiteral("\n]]"); }},
      {"openers over blank space and a close",
       [](int n) { return QStringLiteral("[[ ").repeated(n / 3) + QStringLiteral("]]"); }},
  };
  for (const auto& c : cases) {
    const QString small = c.text(16 * 1024);
    const QString large = c.text(64 * 1024);
    const double ratio = growthRatio([&] { InlineLoreLinkParser::parse(small); },
                                     [&] { InlineLoreLinkParser::parse(large); });
    // The large text is four times the small one, so linear work gives a ratio near 4 and
    // quadratic work one near 16. The limit of 8 lies between them and leaves room for uneven
    // timing.
    EXPECT_LT(ratio, 8.0) << c.kind;
  }
}

class LoreBacklinkTest : public StoryDatabaseTest {
 protected:
  // Returns the service's count of rewrites. Each beat changed in these tests holds one matching
  // link, so the count equals the number of changed beats.
  int retarget(const QString& from, const QString& to) {
    return blockingWait(LoreBacklinkService::retargetOccurrences(&database, kProject, from, to));
  }
  bool linked(const QString& name) {
    return blockingWait(LoreBacklinkService::isLinkTarget(&database, kProject, name));
  }
  // Has no filter by project, so a beat of another project that was wrongly rewritten shows up
  // too.
  QString beats() { return text(QStringLiteral("SELECT group_concat(content, ' | ') FROM scene_beats")); }
};

TEST_F(LoreBacklinkTest, RewritesTheProjectsBeatsAndNothingElse) {
  EXPECT_EQ(retarget(QStringLiteral("Arin"), QStringLiteral("Bo")), 0) << "no stories";
  addStory(QStringLiteral("s1"), QStringLiteral("Saga"));
  addStory(QStringLiteral("s2"), QStringLiteral("Other"), QStringLiteral("p2"));
  addScene(QStringLiteral("a"), QStringLiteral("s1"), QStringLiteral("c"), QStringLiteral("A"));
  addScene(QStringLiteral("x"), QStringLiteral("s2"), QStringLiteral("c"), QStringLiteral("X"));
  addBeat(QStringLiteral("b1"), QStringLiteral("a"), QStringLiteral("[[ Arin ]] waits"));
  addBeat(QStringLiteral("b2"), QStringLiteral("a"), QStringLiteral("Arin and \\[[Arin]]"));
  addBeat(QStringLiteral("b3"), QStringLiteral("a"), QStringLiteral("draft of [[Arin]]"), 0, QStringLiteral("draft"));
  addBeat(QStringLiteral("b4"), QStringLiteral("x"), QStringLiteral("[[Arin]] elsewhere"));
  exec(QStringLiteral("INSERT INTO scene_draft_snapshots (id, scene_id, project_id, kind, content, label, created_at) "
                      "VALUES ('snap', 'a', 'p1', 'manual', '[[Arin]]', 'l', 0)"));

  // Both names are the same once trimmed, so nothing is rewritten, not even the padding inside "[[
  // Arin ]]".
  EXPECT_EQ(retarget(QStringLiteral(" Arin"), QStringLiteral("Arin ")), 0);
  // None of these names could be read back as one link. "a]]b", for example, would give
  // "[[a]]b]]", which parses as a link to "a" followed by the text "b]]".
  for (const char* invalid : {"", "  ", "a]]b", "a\nb", "a\rb"}) {
    EXPECT_EQ(retarget(QStringLiteral("Arin"), QString::fromUtf8(invalid)), 0) << invalid;
  }
  EXPECT_EQ(beats(), QStringLiteral("[[ Arin ]] waits | Arin and \\[[Arin]] | draft of [[Arin]] | [[Arin]] elsewhere"));

  // The two are b1 and b3, the draft. b2 has the name just as a plain word and behind a backslash,
  // and b4 belongs to a story of project p2.
  EXPECT_EQ(retarget(QStringLiteral("Arin"), QStringLiteral("Bo")), 2);
  EXPECT_EQ(beats(), QStringLiteral("[[Bo]] waits | Arin and \\[[Arin]] | draft of [[Bo]] | [[Arin]] elsewhere"));
  // A snapshot keeps its text as it was taken, old link included.
  EXPECT_EQ(text(QStringLiteral("SELECT content FROM scene_draft_snapshots")), QStringLiteral("[[Arin]]"));
}

// Outside a transaction each slice that rewrites waits for a fold write
// holding the gate as a coroutine does.
TEST_F(LoreBacklinkTest, ARetargetWaitsForAHeldFoldWriteWithoutHoldingTheThread) {
  addStory(QStringLiteral("s1"), QStringLiteral("Saga"));
  addScene(QStringLiteral("a"), QStringLiteral("s1"), QStringLiteral("c"), QStringLiteral("A"));
  addBeat(QStringLiteral("b1"), QStringLiteral("a"), QStringLiteral("[[Arin]] waits"));
  addBeat(QStringLiteral("b2"), QStringLiteral("a"), QStringLiteral("and [[Arin]] again"));
  FoldWriteHold fold(database);
  // A QCoro::Task starts running when it is called, so on return the rewrite has gone as far as it
  // can without the gate. The task is kept to be awaited after the release.
  QCoro::Task<int> running =
      LoreBacklinkService::retargetOccurrences(&database, kProject, QStringLiteral("Arin"), QStringLiteral("Bo"));
  EXPECT_TRUE(fold.holding()) << "the rewrite held the thread until the fold's write ended";
  EXPECT_EQ(beats(), QStringLiteral("[[Arin]] waits | and [[Arin]] again"));
  // Must come before the wait below, as the rewrite cannot finish while the fold holds the gate.
  fold.release();
  EXPECT_EQ(blockingWait(std::move(running)), 2);
  EXPECT_EQ(beats(), QStringLiteral("[[Bo]] waits | and [[Bo]] again"));
}

TEST_F(LoreBacklinkTest, TellsWhetherANameIsAlreadyALinkTarget) {
  addStory(QStringLiteral("s1"), QStringLiteral("Saga"));
  addScene(QStringLiteral("a"), QStringLiteral("s1"), QStringLiteral("c"), QStringLiteral("A"));
  // Neither link counts for "Bo": the first is escaped and the second differs in case.
  addBeat(QStringLiteral("b1"), QStringLiteral("a"), QStringLiteral("\\[[Bo]] and [[bo]]"));
  EXPECT_FALSE(linked(QStringLiteral("Bo")));
  addBeat(QStringLiteral("b2"), QStringLiteral("a"), QStringLiteral("with [[ Bo ]]"));
  EXPECT_TRUE(linked(QStringLiteral("Bo")));
}

TEST_F(LoreBacklinkTest, AProjectWithMoreScenesThanSqliteBindsVariablesIsRetargetedInSlices) {
  addStory(QStringLiteral("s1"), QStringLiteral("Saga"));
  // Makes 33,001 scenes, more than the 32,766 variables that SQLite binds in one statement by
  // default, so a single list of scene ids would fail.
  exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 33000) "
                      "INSERT INTO story_scenes (id, story_id, chapter_id, title, scene_number, created_at, updated_at) "
                      "SELECT 'scene-' || i, 's1', 'c', 'S', 1, 0, 0 FROM n"));
  // One row in a thousand gets a link, which spreads the matches over the whole range instead of
  // leaving them in one slice.
  exec(QStringLiteral("INSERT INTO scene_beats (id, scene_id, content) "
                      "SELECT 'beat-' || id, id, CASE WHEN rowid % 1000 = 0 THEN 'see [[Arin]]' ELSE 'plain' END "
                      "FROM story_scenes"));
  // Counted before the rename, so the test need not assume where rowids start. "[" is no wildcard
  // in SQLite's LIKE.
  const int linking = count(QStringLiteral("scene_beats"), QStringLiteral("content LIKE '%[[Arin]]%'"));
  EXPECT_EQ(retarget(QStringLiteral("Arin"), QStringLiteral("Bo")), linking);
  EXPECT_EQ(count(QStringLiteral("scene_beats"), QStringLiteral("content = 'see [[Bo]]'")), linking);
}

}  // namespace
}  // namespace zelk::testing
