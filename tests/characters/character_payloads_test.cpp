// Reading the stored JSON of characters and identity profiles back: which
// values are required, which default, and which types are refused.
#include "core/json/json.h"
#include "features/character/application/character_payloads.h"
#include "support/thrown.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelk::testing {
namespace {

// Checks the payload readers against small edits of valid JSON. The character cases merge a change
// into the object built here and expect either a value or an exact refusal message; the profile
// cases start from a written profile and drop or replace one key. The surplus "extra" key in this
// object shows that unknown keys do not stop a read.
Json storedCharacter() {
  return parseJson(std::string(R"({"assetId":"c1","projectId":"p1","displayName":"Ada","alias":"Scout",)"
                               R"("age":30,"heightCm":170,"voice":"low","extra":1})"));
}

TEST(CharacterPayloadReaders, ReadCharactersAsStoredAndRefuseWrongTypes) {
  const CharacterModel read = characterFromData(storedCharacter());
  EXPECT_EQ(read.alias, QStringLiteral("Scout"));
  EXPECT_EQ(read.age, 30);
  EXPECT_EQ(read.heightCm, 170.0);
  EXPECT_EQ(read.biography, QString());
  // The written form reads back to the same value, the height with its fraction.
  EXPECT_EQ(characterFromData(characterToData(read)), read);
  // The input held the integer 170, but the height is written as a double and so keeps its ".0".
  EXPECT_NE(toCompactJson(characterToData(read)).find("\"heightCm\":170.0"), std::string::npos);

  const struct {
    const char* change;
    // Decides which half of a row counts: with a message `check` stays empty and is never called,
    // without one `check` must be set.
    std::optional<QString> refusal;  // none: read
    std::function<void(const CharacterModel&)> check;
  } cases[] = {
      {R"({"alias":null})", std::nullopt, [](const CharacterModel& m) { EXPECT_EQ(m.alias, QString()); }},
      {R"({"age":null,"heightCm":null})", std::nullopt,
       [](const CharacterModel& m) { EXPECT_FALSE(m.age || m.heightCm); }},
      {R"({"heightCm":170.5})", std::nullopt, [](const CharacterModel& m) { EXPECT_EQ(m.heightCm, 170.5); }},
      {R"({"age":30.0})", QStringLiteral("\"age\" must be an integer"), {}},
      {R"({"heightCm":"170"})", QStringLiteral("\"heightCm\" must be a number"), {}},
      {R"({"assetId":null})", QStringLiteral("\"assetId\" must be text"), {}},
      {R"({"displayName":7})", QStringLiteral("\"displayName\" must be text"), {}},
      {R"({"hair":false})", QStringLiteral("\"hair\" must be text"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    Json data = storedCharacter();
    // update() replaces only the keys named in the change. So {"age":30.0} leaves a valid
    // character whose age is a floating-point number, which is refused even though it is whole.
    data.update(parseJson(std::string(c.change)));
    if (c.refusal) {
      EXPECT_EQ(failureOf<CharacterPayloadTypeError>([&] { characterFromData(data); }), *c.refusal);
    } else {
      c.check(characterFromData(data));
    }
  }
  // A missing key has to act like the null alias in the table: both give an empty string.
  Json withoutAlias = storedCharacter();
  withoutAlias.erase("alias");
  EXPECT_EQ(characterFromData(withoutAlias).alias, QString());
}

TEST(CharacterPayloadReaders, RequireEveryLockOfAnIdentityProfile) {
  CharacterIdentityProfile profile;
  profile.characterId = QStringLiteral("c1");
  profile.notes = QStringLiteral("scar");
  const Json data = characterIdentityToData(profile);
  // Comparing the whole text fixes the key order as well as the default of each lock.
  EXPECT_EQ(toCompactJson(data),
            R"({"characterId":"c1","faceLock":true,"hairLock":true,"bodyLock":true,"colorLock":true,)"
            R"("outfitLock":false,"weaponLock":false,"accessoryLock":false,"notes":"scar"})");
  EXPECT_EQ(characterIdentityFromData(data), profile);

  // An absent lock is refused with the same message as a wrongly typed one, rather than falling
  // back to its default.
  Json withoutWeapon = data;
  withoutWeapon.erase("weaponLock");
  EXPECT_EQ(failureOf<CharacterPayloadTypeError>([&] { characterIdentityFromData(withoutWeapon); }),
            QStringLiteral("\"weaponLock\" must be a boolean"));
  // A number is not taken for a boolean, not even 1.
  Json numericLock = data;
  numericLock["faceLock"] = 1;
  EXPECT_EQ(failureOf<CharacterPayloadTypeError>([&] { characterIdentityFromData(numericLock); }),
            QStringLiteral("\"faceLock\" must be a boolean"));
  // The notes are optional, unlike the locks.
  Json withoutNotes = data;
  withoutNotes.erase("notes");
  EXPECT_EQ(characterIdentityFromData(withoutNotes).notes, QString());
}

}  // namespace
}  // namespace zelk::testing
