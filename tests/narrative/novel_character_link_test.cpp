// Novel-character links: the checks of a link, its JSON form both ways, and
// the repository over novel_character_links.
#include "narrative/narrative_fixture.h"

#include "features/novel_workspaces/data/novel_character_link_repository.h"

#include <nlohmann/json.hpp>

namespace zelk::testing {
namespace {

// The last field is 8 milliseconds, so the JSON form has a fraction to show (.008Z). The
// repository tests use kStoredTime instead, since the table keeps whole seconds and a link with
// this time would not read back equal.
const DateTime kLinkTime = DateTime::utcFromFields(2026, 3, 4, 5, 6, 7, 8);

// The character argument fills both the character workspace id and the character id, so it must
// differ from the novel argument or the constructor throws. Both timestamps take the same value.
NovelCharacterLink fixtureLink(const QString& linkId = "l1", const QString& novel = "n1",
                               const QString& character = "c1", const DateTime& at = kLinkTime) {
  return NovelCharacterLink(linkId, novel, character, character, LinkMode::reference, "Character", "visible", at, at);
}

TEST(NovelCharacterLinkValue, ChecksFieldsInOrder) {
  const DateTime t = kLinkTime;
  // Gives the text of the ArgumentError the constructor throws, or "<no failure>" when it accepts
  // the values. Link mode and times are fixed because the table varies only the text fields.
  const auto make = [t](QString link, QString novel, QString workspace, QString character, QString role,
                        QString visibility) {
    return failureOf<ArgumentError>([&] {
      (void)NovelCharacterLink(link, novel, workspace, character, LinkMode::reference, role, visibility, t, t);
    });
  };
  // Most failing rows break a single field, but some break several, and there the message proves
  // which check runs first. With novel and workspace both "x" and role and visibility empty, the
  // error is about the equal ids, so that check precedes the one of the role.
  const struct {
    QString failure;
    QString expected;
  } cases[] = {
      // A blank link id comes first, before the equal workspace ids.
      {make(" ", "x", "x", "", "", ""), "Invalid argument (linkId): must not be empty: \" \""},
      {make("l", "", "w", "c", "r", "v"), "Invalid argument (novelWorkspaceId): must not be empty: \"\""},
      {make("l", "n", "\t", "c", "r", "v"), "Invalid argument (characterWorkspaceId): must not be empty: \"\t\""},
      {make("l", "n", "w", "", "r", "v"), "Invalid argument (characterId): must not be empty: \"\""},
      {make("l", "x", "x", "c", "", ""), "Novel and Character workspace IDs must differ."},
      // Compared untrimmed.
      {make("l", "x", "x ", "c", "", "v"), "Invalid argument (role): must not be empty: \"\""},
      {make("l", "n", "w", "c", "r", " "), "Invalid argument (visibility): must not be empty: \" \""},
      {make("l", "n", "w", "c", "r", "v"), "<no failure>"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.failure, c.expected);
}

TEST(NovelCharacterLinkValue, JsonHasTheTenKeysInOrderAndReadsBack) {
  const NovelCharacterLink link = fixtureLink();
  // The owner is no constructor argument; the JSON still carries it, as the text "novel" between
  // the character id and the link mode.
  EXPECT_EQ(toCompactJson(link.toJson()),
            R"({"link_id":"l1","novel_workspace_id":"n1","character_workspace_id":"c1","character_id":"c1",)"
            R"("owner":"novel","link_mode":"reference","role":"Character","visibility":"visible",)"
            R"("created_at":"2026-03-04T05:06:07.008Z","updated_at":"2026-03-04T05:06:07.008Z"})");
  EXPECT_EQ(NovelCharacterLink::fromJson(link.toJson()), link);
  // A time written without a zone stays local; other keys are ignored.
  Json local = link.toJson();
  local["updated_at"] = "2026-03-04T05:06:07";
  local["extra"] = 1;
  const NovelCharacterLink read = NovelCharacterLink::fromJson(local);
  EXPECT_FALSE(read.updatedAt().isUtc());
  // No Z at the end marks the time as local, and the missing fraction is printed as .000.
  EXPECT_EQ(read.updatedAt().toIso8601String(), "2026-03-04T05:06:07.000");

  // Mode, role and visibility are not passed, so the checks below pin their defaults. The time
  // goes in as local and must still equal the UTC constant.
  const NovelCharacterLink made = NovelCharacterLink::create("c2", "c2", "l2", "n2", kLinkTime.toLocal());
  EXPECT_EQ(made.linkMode(), LinkMode::reference);
  EXPECT_EQ(made.role(), "Character");
  EXPECT_EQ(made.visibility(), "visible");
  EXPECT_EQ(made.createdAt(), kLinkTime);
  EXPECT_EQ(made.updatedAt(), kLinkTime);
}

TEST(NovelCharacterLinkValue, FromJsonRefusesBrokenObjects) {
  // Breaks one key of a valid object and returns the whole error text. That text begins with the
  // exception's type, so the table also tells an ArgumentError from a FormatException.
  const auto failing = [](const char* key, Json value) {
    Json json = fixtureLink().toJson();
    // A discarded value stands for "remove the key"; any other value replaces what the key held.
    if (value.is_discarded()) {
      json.erase(key);
    } else {
      json[key] = std::move(value);
    }
    try {
      NovelCharacterLink::fromJson(json);
    } catch (const ZelkException& error) {
      return error.toString();
    }
    return QStringLiteral("<no failure>");
  };
  // JSON null would leave the key in place with a null value, so absence needs a marker that
  // cannot be a real field value.
  const Json missing = Json(Json::value_t::discarded);
  // An absent link mode or owner is reported as "null". Link modes match by exact case:
  // "Reference" is refused while "fork" passes. Setting the character workspace to "n1" makes it
  // equal to the novel's id, which shows that reading JSON applies the constructor's check too.
  const struct {
    QString failure;
    QString expected;
  } cases[] = {
      {failing("link_mode", "Reference"),
       "ArgumentError: Invalid argument (link_mode): unsupported link mode: \"Reference\""},
      {failing("link_mode", missing), "ArgumentError: Invalid argument (link_mode): unsupported link mode: \"null\""},
      {failing("owner", missing), "ArgumentError: Invalid argument (owner): must be \"novel\": \"null\""},
      {failing("owner", "character"), "ArgumentError: Invalid argument (owner): must be \"novel\": \"character\""},
      {failing("role", 3), "FormatException: Expected text for \"role\" in novel-character link, found 3"},
      {failing("created_at", "yesterday"), "FormatException: Invalid created_at timestamp in novel-character link"},
      {failing("created_at", 1700000000), "FormatException: Invalid created_at timestamp in novel-character link"},
      {failing("updated_at", missing), "FormatException: Invalid updated_at timestamp in novel-character link"},
      {failing("character_workspace_id", "n1"), "ArgumentError: Novel and Character workspace IDs must differ."},
      {failing("link_mode", "fork"), "<no failure>"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.failure, c.expected);
}

class NovelCharacterLinkStoreTest : public NarrativeDatabaseTest {
 protected:
  // Built after the base class, whose database it works on, and bound to one project; rows of
  // another project must stay out of its reach.
  NovelCharacterLinkRepository links{database, kProject};
};

// Whole seconds, as the table stores them.
const DateTime kStoredTime = DateTime::utcFromFields(2026, 3, 4, 5, 6, 7);

TEST_F(NovelCharacterLinkStoreTest, ListsByNovelAndCharacterInCreationOrder) {
  // The later link is inserted first, five seconds after kStoredTime, so a list in insertion order
  // would give l2 before l1 and fail.
  links.create(fixtureLink("l2", "n1", "c2", kStoredTime.addMicroseconds(5'000'000)));
  links.create(fixtureLink("l1", "n1", "c1", kStoredTime));
  links.create(fixtureLink("l3", "n2", "c1", kStoredTime.addMicroseconds(9'000'000)));
  // Same novel, character and time as l1 but under another project. It must not show up in the
  // lists below.
  NovelCharacterLinkRepository(database, "other").create(fixtureLink("l4", "n1", "c1", kStoredTime));

  std::vector<QString> ids;
  for (const NovelCharacterLink& link : links.listForNovel("n1")) ids.push_back(link.linkId());
  EXPECT_EQ(ids, (std::vector<QString>{"l1", "l2"}));
  ids.clear();
  for (const NovelCharacterLink& link : links.listForCharacter("c1")) ids.push_back(link.linkId());
  EXPECT_EQ(ids, (std::vector<QString>{"l1", "l3"}));
  // Read back as written, in UTC.
  const NovelCharacterLink read = links.listForNovel("n2").front();
  EXPECT_EQ(read, fixtureLink("l3", "n2", "c1", kStoredTime.addMicroseconds(9'000'000)));
  // 05:06:07 plus 9,000,000 microseconds is 05:06:16.
  EXPECT_EQ(read.toJson().at("created_at"), "2026-03-04T05:06:16.000Z");
  EXPECT_TRUE(links.listForNovel("n3").empty());

  // Novel and character are new here, so the reused link id alone causes the refusal.
  EXPECT_ANY_THROW(links.create(fixtureLink("l1", "n9", "c9", kStoredTime)));
  EXPECT_FALSE(links.unlink("unknown"));
  // l4 exists, but in the other project: unlinking it from here reports false, and the last check
  // finds it still there.
  EXPECT_FALSE(links.unlink("l4"));
  EXPECT_TRUE(links.unlink("l1"));
  EXPECT_EQ(links.listForNovel("n1").size(), 1u);
  EXPECT_EQ(NovelCharacterLinkRepository(database, "other").listForNovel("n1").size(), 1u);
}

TEST_F(NovelCharacterLinkStoreTest, AnUnknownStoredLinkModeFailsTheList) {
  links.create(fixtureLink("l1", "n1", "c1", kStoredTime));
  // Written past the repository, because a LinkMode value could not produce this text.
  exec("UPDATE novel_character_links SET link_mode = 'Snapshot'");
  // One unreadable row fails the whole list; it is not dropped from the result.
  EXPECT_EQ(failureOf<StateError>([&] { links.listForNovel("n1"); }), "Unsupported persisted link mode: Snapshot");
}

}  // namespace
}  // namespace zelk::testing
