#pragma once
// The five character fields the poster edits in place, and how a typed text
// becomes an identity draft. Everything else on the poster is free text of
// the poster document.
#include "features/character/domain/character_identity_draft.h"

#include <QString>

#include <optional>
#include <variant>

namespace zelk {

enum class CharacterPosterField { name, alias, age, height, conceptText };

// "" without a height; a whole number without decimals ("180 cm"),
// otherwise the shortest text that reads back as the same number.
QString formatCharacterHeight(std::optional<double> heightCm);

// Exactly one of the two is set: the draft of `character` with `field`
// replaced by the trimmed text, or the message refusing the text.
struct CharacterPosterDraft {
  std::optional<CharacterIdentityDraft> draft;
  std::optional<QString> error;
};

CharacterPosterDraft characterDraftFor(const CharacterModel& character, CharacterPosterField field,
                                       const QString& text);

// The field's key ("name", "alias", "age", "height", "concept"), as an edit
// of it is named, and back.
QString characterPosterKey(CharacterPosterField field);
std::optional<CharacterPosterField> characterPosterFieldOf(const QString& key);
// The field's text as the poster shows the character.
QString characterPosterText(const CharacterModel& character, CharacterPosterField field);

}  // namespace zelk
