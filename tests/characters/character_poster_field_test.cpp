// How the poster reads a typed core field: the height and age rules, the
// refusals, and what the draft carries over from the character.
#include <gtest/gtest.h>

#include "features/character/domain/character_poster_field.h"

namespace zelk::testing {
namespace {

// Feeds typed text through characterDraftFor() and compares the resulting draft or refusal with
// what is expected. The character built here has a distinct value in every field it sets, so a
// draft that mixes up or loses a field shows at once. Its age of 30 and height of 170 also serve
// as the carried-over values in the table of typed texts.
CharacterModel posterCharacter() {
  CharacterModel model;
  model.assetId = QStringLiteral("c1");
  model.displayName = QStringLiteral("Ada");
  model.alias = QStringLiteral("Countess");
  model.biography = QStringLiteral("Bio");
  model.personality = QStringLiteral("Curious");
  model.gender = QStringLiteral("Female");
  model.age = 30;
  model.heightCm = 170.0;
  model.hair = QStringLiteral("Black");
  model.eyes = QStringLiteral("Grey");
  model.voice = QStringLiteral("Low");
  model.skin = QStringLiteral("Pale");
  return model;
}

TEST(CharacterPosterField, HeightIsFormattedInItsShortestForm) {
  EXPECT_EQ(formatCharacterHeight(std::nullopt), QString());
  EXPECT_EQ(formatCharacterHeight(180.0), QStringLiteral("180 cm"));
  EXPECT_EQ(formatCharacterHeight(175.5), QStringLiteral("175.5 cm"));
  // The number is printed with the unit as it stands; nothing is converted from metres.
  EXPECT_EQ(formatCharacterHeight(1.75), QStringLiteral("1.75 cm"));
  // The sum is not exactly 0.3 as a double, and the shortest text that reads back to the same
  // value needs all these digits.
  EXPECT_EQ(formatCharacterHeight(0.1 + 0.2), QStringLiteral("0.30000000000000004 cm"));
}

TEST(CharacterPosterField, TypedTextBecomesADraftOrItsRefusal) {
  const CharacterModel ada = posterCharacter();
  const QString heightRefused = QStringLiteral("Height must be a number in cm.");
  const QString ageRefused = QStringLiteral("Age must be a whole number.");
  const struct {
    CharacterPosterField field;
    QString text;
    std::optional<double> height;
    std::optional<qint64> age;
    // Empty for rows that must give a draft; otherwise the exact refusal.
    QString error;
  } cases[] = {
      {CharacterPosterField::height, "180cm", 180.0, 30, {}},
      {CharacterPosterField::height, "1,75 m", 1.75, 30, {}},
      {CharacterPosterField::height, "about 182.5", 182.5, 30, {}},
      {CharacterPosterField::height, "5'11", 5.0, 30, {}},
      {CharacterPosterField::height, "tall", {}, {}, heightRefused},
      // Digits beyond what a double holds would store infinity.
      {CharacterPosterField::height, QString(400, QLatin1Char('9')), {}, {}, heightRefused},
      {CharacterPosterField::height, "  ", std::nullopt, 30, {}},
      {CharacterPosterField::age, " 42 ", 170.0, 42, {}},
      {CharacterPosterField::age, "12.5", {}, {}, ageRefused},
      {CharacterPosterField::age, "forty", {}, {}, ageRefused},
      // Beyond a 64-bit integer: refused rather than wrapped.
      {CharacterPosterField::age, "99999999999999999999", {}, {}, ageRefused},
      {CharacterPosterField::age, "", 170.0, std::nullopt, {}},
  };
  // The height is the first number found in the text: "1,75 m" gives 1.75 with the comma as
  // decimal separator and the unit ignored, and "5'11" stops at the apostrophe and gives 5. Ages
  // are stricter, so "12.5" is refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.left(20).toStdString());
    const CharacterPosterDraft result = characterDraftFor(ada, c.field, c.text);
    // Exactly one of the two may be present: both or neither makes the sides equal and fails.
    ASSERT_NE(result.draft.has_value(), result.error.has_value());
    if (!c.error.isEmpty()) {
      EXPECT_EQ(result.error.value_or(QString()), c.error);
      // A refused row has no draft, so its empty height and age are not compared.
      continue;
    }
    ASSERT_TRUE(result.draft);
    // Both values are checked for either field. A typed age of 42 must leave the height at 170,
    // and a cleared height must leave the age at 30.
    EXPECT_EQ(result.draft->height, c.height);
    EXPECT_EQ(result.draft->age, c.age);
  }
}

TEST(CharacterPosterField, TheDraftReplacesOneFieldAndKeepsTheOthers) {
  const CharacterModel ada = posterCharacter();
  // The name is trimmed before it is tested, so blanks alone count as no name.
  EXPECT_EQ(characterDraftFor(ada, CharacterPosterField::name, QStringLiteral("   ")).error,
            QStringLiteral("A name is required."));
  EXPECT_EQ(characterDraftFor(ada, CharacterPosterField::name, QStringLiteral(" Bea ")).draft->name,
            QStringLiteral("Bea"));
  // An alias, unlike a name, may be cleared, and the result is an empty string.
  EXPECT_EQ(characterDraftFor(ada, CharacterPosterField::alias, QString()).draft->alias, QString());

  // Trims the typed text and stores it as the biography; the checks below cover the fields that
  // must come over unchanged.
  const CharacterIdentityDraft edited =
      *characterDraftFor(ada, CharacterPosterField::conceptText, QStringLiteral(" A spy. ")).draft;
  EXPECT_EQ(edited.biography, QStringLiteral("A spy."));
  EXPECT_EQ(edited.name, QStringLiteral("Ada"));
  EXPECT_EQ(edited.alias, QStringLiteral("Countess"));
  EXPECT_EQ(edited.age, 30);
  EXPECT_EQ(edited.height, 170.0);
  EXPECT_EQ(edited.gender, QStringLiteral("Female"));
  EXPECT_EQ(edited.hair, QStringLiteral("Black"));
  EXPECT_EQ(edited.eyes, QStringLiteral("Grey"));
  EXPECT_EQ(edited.voice, QStringLiteral("Low"));
  EXPECT_EQ(edited.personality, QStringLiteral("Curious"));
  // Skin is not part of a draft; applying one keeps the stored skin.
  EXPECT_EQ(edited.applyTo(ada).skin, QStringLiteral("Pale"));
}

}  // namespace
}  // namespace zelk::testing
