// Which characters the explorer's narrative filter keeps, and the cast of a
// novel: existing characters only, by importance and then by name.
#include "narrative/narrative_fixture.h"

#include "features/narrative/application/story_cast_loader.h"
#include "features/narrative/domain/narrative_character_filter.h"

namespace zelk::testing {
namespace {

using NR = NarrativeRole;
using NI = NarrativeImportance;
using NP = NarrativePov;

struct FilterCase {
  NarrativeCharacterFilter filter;
  // Whether c1, c2 and c3 pass, as "101".
  const char* passes;
};

TEST(NarrativeCharacterFilterTest, KeepsCharactersByRoleImportanceAndPov) {
  // c1 in two novels; c2 without assignments; c3 with everything unspecified.
  const std::vector<NarrativeAssignment> assignments{
      {"n1", "c1", {NR::protagonist}, NI::major, NP::yes},
      {"n2", "c1", {NR::supporting}, NI::minor, NP::unspecified},
      {"n1", "c3"},
  };
  const FilterCase cases[] = {
      {{}, "111"},
      {{NR::protagonist, {}, {}}, "100"},
      {{NR::background, {}, {}}, "000"},
      {{{}, NI::minor, {}}, "100"},
      // Unspecified must hold for every assignment: none at all passes.
      {{{}, NI::unspecified, {}}, "011"},
      {{{}, {}, NP::unspecified}, "011"},
      // Each value may be met by a different assignment of the character.
      {{NR::supporting, {}, NP::yes}, "100"},
      {{NR::protagonist, NI::unspecified, {}}, "000"},
  };
  for (const FilterCase& c : cases) {
    std::string passes;
    for (const char* id : {"c1", "c2", "c3"}) passes += c.filter.matchesCharacter(assignments, id) ? '1' : '0';
    EXPECT_EQ(passes, c.passes) << (c.filter.role ? narrativeToken(*c.filter.role).toStdString() : "-") << " "
                                << (c.filter.importance ? narrativeToken(*c.filter.importance).toStdString() : "-")
                                << " " << (c.filter.pov ? narrativeToken(*c.filter.pov).toStdString() : "-");
  }
}

class StoryCastTest : public NarrativeDatabaseTest {};

TEST_F(StoryCastTest, ExistingCharactersByImportanceThenLowerCasedName) {
  addCharacter("c-carl", "carl");
  addCharacter("c-anna", "anna");
  addCharacter("c-bert", "Bert");
  addCharacter("c-zed", "Zed");
  addCharacter("c-other", "Aaron", "other-project");
  exec("UPDATE characters SET biography = 'Sailor', personality = 'Calm' WHERE asset_id = 'c-bert'");
  for (const char* id : {"c-carl", "c-bert", "c-anna"}) assignments().saveAssignment({"n1", id, {}, NI::minor});
  assignments().saveAssignment({"n1", "c-zed", {NR::antagonist}, NI::major});
  assignments().saveAssignment({"n1", "c-gone", {}, NI::major});
  assignments().saveAssignment({"n1", "c-other", {}, NI::major});
  assignments().saveAssignment({"n2", "c-anna", {}, NI::major});

  const std::vector<StoryCastEntry> cast = StoryCastLoader(database, kProject).load("n1");
  QStringList names;
  for (const StoryCastEntry& entry : cast) names << entry.displayName;
  EXPECT_EQ(names, (QStringList{"Zed", "anna", "Bert", "carl"}));
  EXPECT_EQ(cast[0].assignment, NarrativeAssignment("n1", "c-zed", {NR::antagonist}, NI::major));
  EXPECT_EQ(cast[2].characterId, "c-bert");
  EXPECT_EQ(cast[2].biography, "Sailor");
  EXPECT_EQ(cast[2].personality, "Calm");
  EXPECT_TRUE(StoryCastLoader(database, kProject).load("n3").empty());
}

}  // namespace
}  // namespace zelk::testing
