#pragma once
// The character values the character screens, actions and commands pass
// around. Generated row types stay in zelk::db; these are the domain's own.
#include <QString>
#include <map>
#include <optional>

namespace zelk {

struct CharacterModel {
  QString assetId;
  QString projectId;
  QString displayName;
  QString alias;
  QString biography;
  QString personality;
  QString gender;
  std::optional<qint64> age;
  std::optional<double> heightCm;
  QString hair;
  QString eyes;
  QString skin;
  QString voice;

  bool operator==(const CharacterModel&) const = default;

  // Fields left out keep their value, so age and height can never be cleared
  // here; alias and biography are never changed by it.
  struct Changes {
    std::optional<QString> displayName;
    std::optional<QString> personality;
    std::optional<QString> gender;
    std::optional<qint64> age;
    std::optional<double> heightCm;
    std::optional<QString> hair;
    std::optional<QString> eyes;
    std::optional<QString> skin;
    std::optional<QString> voice;
  };
  CharacterModel copyWith(const Changes& changes) const {
    CharacterModel next = *this;
    if (changes.displayName) next.displayName = *changes.displayName;
    if (changes.personality) next.personality = *changes.personality;
    if (changes.gender) next.gender = *changes.gender;
    if (changes.age) next.age = changes.age;
    if (changes.heightCm) next.heightCm = changes.heightCm;
    if (changes.hair) next.hair = *changes.hair;
    if (changes.eyes) next.eyes = *changes.eyes;
    if (changes.skin) next.skin = *changes.skin;
    if (changes.voice) next.voice = *changes.voice;
    return next;
  }
};

struct CharacterIdentityProfile {
  QString characterId;
  // The defaults are those of a new character's profile row.
  bool faceLock = true;
  bool hairLock = true;
  bool bodyLock = true;
  bool colorLock = true;
  bool outfitLock = false;
  bool weaponLock = false;
  bool accessoryLock = false;
  QString notes;

  bool operator==(const CharacterIdentityProfile&) const = default;

  struct Changes {
    std::optional<bool> faceLock;
    std::optional<bool> hairLock;
    std::optional<bool> bodyLock;
    std::optional<bool> colorLock;
    std::optional<bool> outfitLock;
    std::optional<QString> notes;
  };
  // The weapon and accessory locks are never changed by it.
  CharacterIdentityProfile copyWith(const Changes& changes) const {
    CharacterIdentityProfile next = *this;
    if (changes.faceLock) next.faceLock = *changes.faceLock;
    if (changes.hairLock) next.hairLock = *changes.hairLock;
    if (changes.bodyLock) next.bodyLock = *changes.bodyLock;
    if (changes.colorLock) next.colorLock = *changes.colorLock;
    if (changes.outfitLock) next.outfitLock = *changes.outfitLock;
    if (changes.notes) next.notes = *changes.notes;
    return next;
  }
};

// One reference image row, listed to count a character's references.
struct CharacterReference {
  QString id;
};

enum class CharacterScopeLayer { canonical, universeTimeline, novelSpecific };

inline QString toString(CharacterScopeLayer layer) {
  switch (layer) {
    case CharacterScopeLayer::canonical: return QStringLiteral("CharacterScopeLayer.canonical");
    case CharacterScopeLayer::universeTimeline:
      return QStringLiteral("CharacterScopeLayer.universeTimeline");
    case CharacterScopeLayer::novelSpecific:
      return QStringLiteral("CharacterScopeLayer.novelSpecific");
  }
  return {};
}

// The facts about a character in one layer; only that layer's fields are set.
struct CharacterScopeState {
  std::optional<QString> identity;
  std::optional<QString> baseVoice;
  std::optional<QString> baseVisualProfile;
  std::optional<QString> baseRelationReferences;
  std::optional<QString> alternateHistory;
  std::optional<QString> alternateRelationships;
  std::optional<QString> eraSpecificFacts;
  std::optional<QString> role;
  std::optional<QString> arc;
  std::optional<QString> currentLocation;
  std::optional<QString> currentAge;
  std::optional<QString> currentStatus;
  std::optional<QString> scenePov;
  std::optional<QString> novelRelationState;

  bool operator==(const CharacterScopeState&) const = default;

  static const CharacterScopeState& empty() {
    static const CharacterScopeState state;
    return state;
  }
};

using CharacterScopeStates = std::map<CharacterScopeLayer, CharacterScopeState>;

}  // namespace zelk
