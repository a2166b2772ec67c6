// The module preferences file read across its five versions, the exact text
// it is written as, and the genre policy that recommends modules for a
// project without a file.
#include "features/explorer/application/project_sidebar_module_policy.h"
#include "features/explorer/application/project_sidebar_module_preferences.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelk {
namespace {

// The six flags the explorer reads, as "wardrobe weapons storyItems
// creatures armor accessories" in 0/1, plus the legacy pair; "none" for a
// document that is not valid.
std::string flags(const std::optional<ProjectSidebarModulePreferences>& value) {
  if (!value) return "none";
  std::string text;
  // The order of this list fixes the meaning of each digit; the expected strings of all the tests
  // here depend on it.
  for (bool flag :
       {value->wardrobe, value->weapons, value->storyItems, value->creatures, value->armor, value->accessories}) {
    text += flag ? '1' : '0';
  }
  // Either legacy flag adds the suffix. The first version's document has both set to true and
  // still expects a plain "100111", which shows that reading drops them.
  text += value->factions || value->relationshipMap ? " legacy" : "";
  return text;
}

// The name becomes the end of the generated test's name, so it has to be unique and made only of
// characters that GoogleTest accepts there.
struct VersionCase {
  const char* name;
  const char* document;
  const char* expected;
};

class SidebarModulesFileVersions : public ::testing::TestWithParam<VersionCase> {};

// The version decides which keys are required and which are ignored. A version 2 document with
// weapons on gives 110111: the weapons digit is read and the others come from the defaults. In
// version 4 the text in "creatures" does no harm, because that version does not read the key,
// while a version 5 document without "armor" is refused as a whole.
TEST_P(SidebarModulesFileVersions, ReadsEachVersionByItsOwnKeys) {
  // parse throws on broken syntax, so each document must be well-formed JSON. The ones that expect
  // "none" are refused by tryFromJson for their content.
  const auto json = nlohmann::ordered_json::parse(GetParam().document);
  EXPECT_EQ(flags(ProjectSidebarModulePreferences::tryFromJson(json)), GetParam().expected);
}

// wardrobe weapons storyItems creatures armor accessories
INSTANTIATE_TEST_SUITE_P(
    Documents, SidebarModulesFileVersions,
    ::testing::Values(
        VersionCase{"v1LegacyOnly", R"({"version":1,"factions":true,"relationshipMap":true})", "100111"},
        VersionCase{"v2Weapons", R"({"version":2,"factions":false,"relationshipMap":false,"weapons":true})", "110111"},
        VersionCase{"v2IgnoresNewerKeys",
                    R"({"version":2,"factions":false,"relationshipMap":false,"weapons":false,"storyItems":true,
                        "wardrobe":false,"creatures":false})",
                    "100111"},
        VersionCase{"v3StoryItems",
                    R"({"version":3,"factions":false,"relationshipMap":false,"weapons":false,"storyItems":true})",
                    "101111"},
        VersionCase{"v4WithoutCreatures",
                    R"({"version":4,"factions":false,"relationshipMap":false,"weapons":true,"storyItems":false,
                        "wardrobe":false,"creatures":"no"})",
                    "010111"},
        VersionCase{"v5Full",
                    R"({"version":5,"factions":false,"relationshipMap":false,"weapons":false,"storyItems":true,
                        "wardrobe":true,"creatures":false,"armor":false,"accessories":true,"extra":1})",
                    "101001"},
        VersionCase{"v5WithoutArmor",
                    R"({"version":5,"factions":false,"relationshipMap":false,"weapons":false,"storyItems":true,
                        "wardrobe":true,"creatures":false,"accessories":true})",
                    "none"},
        VersionCase{"v3WithoutStoryItems", R"({"version":3,"factions":false,"relationshipMap":false,"weapons":true})",
                    "none"},
        VersionCase{"v2WeaponsNotBoolean", R"({"version":2,"factions":false,"relationshipMap":false,"weapons":1})",
                    "none"},
        VersionCase{"legacyFlagMissing", R"({"version":1,"factions":false})", "none"},
        VersionCase{"v6", R"({"version":6,"factions":false,"relationshipMap":false,"weapons":true,"storyItems":true,
                              "wardrobe":true,"creatures":true,"armor":true,"accessories":true})",
                    "none"},
        VersionCase{"v0", R"({"version":0,"factions":false,"relationshipMap":false})", "none"},
        VersionCase{"fractionalVersion", R"({"version":1.5,"factions":false,"relationshipMap":false})", "none"},
        VersionCase{"versionAsText", R"({"version":"1","factions":false,"relationshipMap":false})", "none"},
        VersionCase{"notAnObject", R"([{"version":1,"factions":false,"relationshipMap":false}])", "none"}),
    [](const ::testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

// Writing starts from the default with factions and weapons switched on and armor off. The
// wardrobe, creatures and accessories values in the text come from the default, and factions is
// written as false although it was set.
TEST(SidebarModulesFile, WritesVersionFiveWithTheLegacyFlagsFalse) {
  ProjectSidebarModulePreferences value = ProjectSidebarModulePreferences::builtInDefault();
  value.factions = true;
  value.weapons = true;
  value.armor = false;
  // The whole text is compared, so the order of the keys, the indent of two spaces and the final
  // line break are all part of the format.
  EXPECT_EQ(value.toFileText().toStdString(),
            "{\n"
            "  \"version\": 5,\n"
            "  \"factions\": false,\n"
            "  \"relationshipMap\": false,\n"
            "  \"weapons\": true,\n"
            "  \"storyItems\": false,\n"
            "  \"wardrobe\": true,\n"
            "  \"creatures\": true,\n"
            "  \"armor\": false,\n"
            "  \"accessories\": true\n"
            "}\n");
  // What is written reads back as itself, less the legacy flags.
  value.factions = false;
  value.relationshipMap = false;
  // Both legacy flags have to be false by now, as a true one would be lost in writing and make the
  // two sides differ. A refused document gives an empty optional, which never equals a value, so
  // that fails here as well.
  EXPECT_EQ(ProjectSidebarModulePreferences::tryFromJson(value.toJson()), value);
}

// The recommended string holds only the first three digits, since the genre does not change the
// other three.
struct GenreCase {
  const char* genre;
  const char* profile;      // the profile's key, "" for none
  const char* recommended;  // wardrobe weapons storyItems from the genre alone
};

class SidebarGenrePolicy : public ::testing::TestWithParam<GenreCase> {};

// The profile and the recommendation are checked apart, because a keyword can switch a module on
// without any profile: "Politics" has none and still recommends weapons. Case and outer spaces do
// not matter, as "  DARK SCI-FI " shows, but "sci-fi/horror" is not split into phrases and matches
// nothing.
TEST_P(SidebarGenrePolicy, PicksTheLongestWholePhraseAndAddsKeywords) {
  const GenreCase& c = GetParam();
  const std::optional<SidebarGenreProfile> profile = ProjectSidebarModulePolicy::profileFor(QString::fromUtf8(c.genre));
  // No profile is compared as an empty string, which is how the table writes it.
  EXPECT_EQ(profile ? profile->key.toStdString() : std::string(), c.profile);
  // The three false arguments say that the project holds no props, wardrobes or weapons, so
  // whatever is on in the first three digits comes from the genre.
  const std::string all =
      flags(ProjectSidebarModulePolicy::recommend({QString::fromUtf8(c.genre)}, false, false, false));
  EXPECT_EQ(all.substr(0, 3), c.recommended);
  // The rest of the string would read "111 legacy" if a legacy flag were set, so this also checks
  // that the policy leaves both off.
  EXPECT_EQ(all.substr(3), "111") << "creatures, armor and accessories are always recommended";
}

// The lengths decide between two matches: "historical" has ten letters against seven in "romance",
// and "romance" has seven against six characters in "sci-fi". "crime" and "drama" have five each,
// so there the order of the profiles decides.
INSTANTIATE_TEST_SUITE_P(
    Genres, SidebarGenrePolicy,
    ::testing::Values(GenreCase{"Epic Fantasy", "fantasy", "111"}, GenreCase{"Historical Romance", "historical", "111"},
                      // "romance" beats "sci-fi"; weapons come from the keyword.
                      GenreCase{"Sci-Fi Romance", "romance", "111"},
                      GenreCase{"  DARK SCI-FI ", "science fiction", "010"}, GenreCase{"sci-fi/horror", "", "000"},
                      GenreCase{"Space Opera", "", "000"},
                      // Not a whole phrase of "political", but a weapon keyword.
                      GenreCase{"Politics", "", "010"}, GenreCase{"romantic comedy", "comedy / satire", "101"},
                      // The longer phrase wins ("action" over "war"); on equal
                      // lengths the earlier profile ("drama" before "crime").
                      GenreCase{"war action", "action", "010"}, GenreCase{"crime drama", "drama", "101"},
                      GenreCase{"Coming-of-age drama", "coming-of-age", "101"}, GenreCase{"", "", "000"}));

// Says which kinds of item the project already holds, in the order in which recommend takes its
// three flags.
struct ContentCase {
  bool props;
  bool wardrobes;
  bool weapons;
  const char* expected;
};

// Each kind of item switches on its own module and no other: weapons alone turn 000111 into
// 010111, props give 001111 and wardrobes 100111.
TEST(SidebarModulePolicy, RecommendsFromWhatTheProjectHolds) {
  for (const ContentCase& c : {ContentCase{false, false, false, "000111"}, ContentCase{false, false, true, "010111"},
                               ContentCase{true, false, false, "001111"}, ContentCase{false, true, false, "100111"}}) {
    // Neither genre adds anything: one is blank, and "space opera" has no profile or keyword. Each
    // difference between the rows therefore comes from the three flags.
    EXPECT_EQ(flags(ProjectSidebarModulePolicy::recommend({QStringLiteral("   "), QStringLiteral("space opera")},
                                                          c.props, c.wardrobes, c.weapons)),
              c.expected)
        << c.props << c.wardrobes << c.weapons;
  }
}

}  // namespace
}  // namespace zelk
