/*
 * Turns a text typed into one poster field into a full identity draft, and a character's fields
 * into the text shown. A draft starts from the character's current values with one field replaced,
 * while a refused text gives a message and no draft. The shown height can be typed back: "180 cm"
 * reads as 180.
 */
#include "features/character/domain/character_poster_field.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace zelk {

namespace {

// std::to_chars gives the shortest form that reads back as the same double.
QString shortestDecimal(double value) {
  // The shortest form of a double takes at most 24 characters, so the conversion cannot run out of
  // room and its error code needs no check.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
}

}  // namespace

QString formatCharacterHeight(std::optional<double> heightCm) {
  if (!heightCm) return QString();
  const double value = *heightCm;
  // Below 1e15 a whole double converts to qint64 exactly. So 180.0 gives "180 cm", while 172.5
  // falls through to "172.5 cm".
  if (std::isfinite(value) && value == std::round(value) && std::abs(value) < 1e15) {
    return QString::number(static_cast<qint64>(std::round(value))) + QStringLiteral(" cm");
  }
  return shortestDecimal(value) + QStringLiteral(" cm");
}

CharacterPosterDraft characterDraftFor(const CharacterModel& character, CharacterPosterField field,
                                       const QString& text) {
  const QString trimmed = text.trimmed();
  CharacterIdentityDraft draft;
  // Every field of the draft is filled, because `applyTo` writes them all: an alias or age left
  // out here would be cleared by an edit of another field.
  draft.name = character.displayName;
  draft.alias = character.alias;
  draft.age = character.age;
  draft.height = character.heightCm;
  draft.gender = character.gender;
  draft.hair = character.hair;
  draft.eyes = character.eyes;
  draft.voice = character.voice;
  draft.biography = character.biography;
  draft.personality = character.personality;
  const auto refused = [](const char* message) {
    return CharacterPosterDraft{std::nullopt, QString::fromUtf8(message)};
  };
  switch (field) {
    case CharacterPosterField::name:
      // Refused here because `applyTo` would quietly keep the old name for a blank one.
      if (trimmed.isEmpty()) return refused("A name is required.");
      draft.name = trimmed;
      break;
    case CharacterPosterField::alias:
      draft.alias = trimmed;
      break;
    case CharacterPosterField::age: {
      if (trimmed.isEmpty()) {
        // Blank text is the way to clear the age; the height below works the same.
        draft.age.reset();
        break;
      }
      // Digits only (an optional sign): toLongLong refuses what overflows.
      static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
      bool ok = false;
      // `ok` stays false when the pattern fails, so one check refuses both "12a" and a number too
      // large for qint64.
      const qint64 age = whole.match(trimmed).hasMatch() ? trimmed.toLongLong(&ok) : 0;
      if (!ok) return refused("Age must be a whole number.");
      draft.age = age;
      break;
    }
    case CharacterPosterField::height: {
      if (trimmed.isEmpty()) {
        draft.height.reset();
        break;
      }
      static const QRegularExpression number(QStringLiteral("[0-9]+(?:[.,][0-9]+)?"));
      const QRegularExpressionMatch match = number.match(trimmed);
      if (!match.hasMatch()) return refused("Height must be a number in cm.");
      bool ok = false;
      const double height = match.captured().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
      // A run of digits too long for a double would store infinity.
      if (!ok || !std::isfinite(height)) return refused("Height must be a number in cm.");
      draft.height = height;
      break;
    }
    case CharacterPosterField::conceptText:
      // The concept text is the character's biography, the same field `characterPosterText` shows
      // for it.
      draft.biography = trimmed;
      break;
  }
  return CharacterPosterDraft{std::move(draft), std::nullopt};
}

QString characterPosterKey(CharacterPosterField field) {
  switch (field) {
    case CharacterPosterField::name: return QStringLiteral("name");
    case CharacterPosterField::alias: return QStringLiteral("alias");
    case CharacterPosterField::age: return QStringLiteral("age");
    case CharacterPosterField::height: return QStringLiteral("height");
    case CharacterPosterField::conceptText: return QStringLiteral("concept");
  }
  return {};
}

std::optional<CharacterPosterField> characterPosterFieldOf(const QString& key) {
  // Inverts `characterPosterKey` by trying each field, so a new field must join this list too or
  // its key will not be found.
  for (const CharacterPosterField field :
       {CharacterPosterField::name, CharacterPosterField::alias, CharacterPosterField::age,
        CharacterPosterField::height, CharacterPosterField::conceptText}) {
    if (characterPosterKey(field) == key) return field;
  }
  return std::nullopt;
}

QString characterPosterText(const CharacterModel& character, CharacterPosterField field) {
  switch (field) {
    case CharacterPosterField::name: return character.displayName;
    case CharacterPosterField::alias: return character.alias;
    case CharacterPosterField::age: return character.age ? QString::number(*character.age) : QString();
    case CharacterPosterField::height: return formatCharacterHeight(character.heightCm);
    case CharacterPosterField::conceptText: return character.biography;
  }
  return {};
}

}  // namespace zelk
