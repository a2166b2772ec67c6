#pragma once
// The values of one identity edit, as the identity dialog and the poster
// collect them: texts as typed, age and height already read as numbers.
// Skin is not part of it and never changed by it.
#include "features/character/domain/character_model.h"

namespace zelk {

struct CharacterIdentityDraft {
  QString name;
  QString alias;
  std::optional<qint64> age;
  std::optional<double> height;
  QString gender;
  QString hair;
  QString eyes;
  QString voice;
  QString biography;
  QString personality;

  // A blank name never renames.
  bool renames(const CharacterModel& character) const {
    const QString trimmed = name.trimmed();
    return !trimmed.isEmpty() && trimmed != character.displayName;
  }

  // The texts trimmed; age and height as they are, so none clears them. A
  // blank name keeps the stored one, as it never renames.
  CharacterModel applyTo(const CharacterModel& character) const {
    CharacterModel edited = character;
    if (!name.trimmed().isEmpty()) edited.displayName = name.trimmed();
    edited.alias = alias.trimmed();
    edited.biography = biography.trimmed();
    edited.personality = personality.trimmed();
    edited.gender = gender.trimmed();
    edited.hair = hair.trimmed();
    edited.eyes = eyes.trimmed();
    edited.voice = voice.trimmed();
    edited.age = age;
    edited.heightCm = height;
    return edited;
  }
};

}  // namespace zelk
