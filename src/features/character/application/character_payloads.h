#pragma once
// The JSON forms of characters and identity profiles that the character
// commands store in the history, and their readers for replay.
#include "core/errors.h"
#include "core/json/json.h"
#include "features/character/domain/character_model.h"

namespace zelk {

// A stored value of the wrong type, or a required one missing.
ZELK_DECLARE_EXCEPTION(CharacterPayloadTypeError, FormatException)

// Thirteen keys in a fixed order; age an integer or null, heightCm a real
// number (written with its fraction) or null.
Json characterToData(const CharacterModel& model);
// Nine keys: characterId, the seven locks, notes.
Json characterIdentityToData(const CharacterIdentityProfile& profile);

// Unknown keys are ignored. Missing or null texts other than the ids and the
// name read as empty; a missing age or height as none; an age written as a
// real number is refused, an integer height read as the equal real.
CharacterModel characterFromData(const Json& data);
// Every lock is required; missing notes read as empty.
CharacterIdentityProfile characterIdentityFromData(const Json& data);

}  // namespace zelk
