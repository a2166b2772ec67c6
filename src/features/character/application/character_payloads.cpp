/*
 * Converts characters and identity profiles to JSON and back for the command history. The writers
 * emit each key on every call, while the readers check types and throw a CharacterPayloadTypeError
 * instead of guessing. The reads pass through member(), which treats a null like a missing key.
 * applyDraftIn also compares the output of characterToData to decide whether an edit changed
 * anything.
 */
#include "features/character/application/character_payloads.h"

#include <nlohmann/json.hpp>

namespace zelk {

namespace {

// An empty optional is written as null, which member() reads back as absent, so an unset age stays
// unset and does not turn into 0.
Json optionalJson(const std::optional<qint64>& value) { return value ? Json(*value) : Json(nullptr); }
Json optionalJson(const std::optional<double>& value) { return value ? Json(*value) : Json(nullptr); }

// Marked noreturn because callers go on to dereference the value right after the check that calls
// it.
[[noreturn]] void refuse(const char* key, const char* rule) {
  throw CharacterPayloadTypeError(QStringLiteral("\"%1\" %2").arg(QLatin1String(key), QLatin1String(rule)));
}

// Null when the key is missing or null.
const Json* member(const Json& data, const char* key) {
  // Without this check, data that is not an object would look like one with all its keys missing,
  // and the message would blame a key.
  if (!data.is_object()) throw CharacterPayloadTypeError(QStringLiteral("Character data must be an object"));
  const auto found = data.find(key);
  if (found == data.end() || found->is_null()) return nullptr;
  // Points into `data`, so it must not be kept longer than that JSON.
  return &*found;
}

// A null is refused like a missing key; an empty string is accepted.
QString requiredText(const Json& data, const char* key) {
  const Json* value = member(data, key);
  if (value == nullptr || !value->is_string()) refuse(key, "must be text");
  return toQString(value->get<std::string>());
}

// Absent text becomes an empty string, but a value of another type is still refused.
QString optionalText(const Json& data, const char* key) {
  const Json* value = member(data, key);
  if (value == nullptr) return {};
  if (!value->is_string()) refuse(key, "must be text");
  return toQString(value->get<std::string>());
}

// Takes true or false only; 0 and 1 are refused, and there is no default for a missing lock.
bool requiredBool(const Json& data, const char* key) {
  const Json* value = member(data, key);
  if (value == nullptr || !value->is_boolean()) refuse(key, "must be a boolean");
  return value->get<bool>();
}

}  // namespace

// A new field must be added here and in characterFromData. Left out here, a change to it would go
// unnoticed by applyDraftIn and be lost from the history.
Json characterToData(const CharacterModel& model) {
  return Json{{"assetId", toStd(model.assetId)},
              {"projectId", toStd(model.projectId)},
              {"displayName", toStd(model.displayName)},
              {"alias", toStd(model.alias)},
              {"biography", toStd(model.biography)},
              {"personality", toStd(model.personality)},
              {"gender", toStd(model.gender)},
              {"age", optionalJson(model.age)},
              {"heightCm", optionalJson(model.heightCm)},
              {"hair", toStd(model.hair)},
              {"eyes", toStd(model.eyes)},
              {"skin", toStd(model.skin)},
              {"voice", toStd(model.voice)}};
}

Json characterIdentityToData(const CharacterIdentityProfile& profile) {
  return Json{{"characterId", toStd(profile.characterId)},
              {"faceLock", profile.faceLock},
              {"hairLock", profile.hairLock},
              {"bodyLock", profile.bodyLock},
              {"colorLock", profile.colorLock},
              {"outfitLock", profile.outfitLock},
              {"weaponLock", profile.weaponLock},
              {"accessoryLock", profile.accessoryLock},
              {"notes", toStd(profile.notes)}};
}

CharacterModel characterFromData(const Json& data) {
  CharacterModel model;
  model.assetId = requiredText(data, "assetId");
  model.projectId = requiredText(data, "projectId");
  model.displayName = requiredText(data, "displayName");
  model.alias = optionalText(data, "alias");
  model.biography = optionalText(data, "biography");
  model.personality = optionalText(data, "personality");
  model.gender = optionalText(data, "gender");
  // Absent or null leaves the age unset. A number with a fraction part, even 30.0, is refused, not
  // rounded.
  if (const Json* age = member(data, "age")) {
    if (!age->is_number_integer()) refuse("age", "must be an integer");
    model.age = age->get<qint64>();
  }
  if (const Json* height = member(data, "heightCm")) {
    // Whole numbers are accepted as well: 180 is read as 180.0.
    if (!height->is_number()) refuse("heightCm", "must be a number");
    model.heightCm = height->get<double>();
  }
  model.hair = optionalText(data, "hair");
  model.eyes = optionalText(data, "eyes");
  model.skin = optionalText(data, "skin");
  model.voice = optionalText(data, "voice");
  return model;
}

CharacterIdentityProfile characterIdentityFromData(const Json& data) {
  CharacterIdentityProfile profile;
  // The id and all seven locks are required, so an incomplete profile is refused as a whole; only
  // the notes may be missing.
  profile.characterId = requiredText(data, "characterId");
  profile.faceLock = requiredBool(data, "faceLock");
  profile.hairLock = requiredBool(data, "hairLock");
  profile.bodyLock = requiredBool(data, "bodyLock");
  profile.colorLock = requiredBool(data, "colorLock");
  profile.outfitLock = requiredBool(data, "outfitLock");
  profile.weaponLock = requiredBool(data, "weaponLock");
  profile.accessoryLock = requiredBool(data, "accessoryLock");
  profile.notes = optionalText(data, "notes");
  return profile;
}

}  // namespace zelk
