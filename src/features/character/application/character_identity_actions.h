#pragma once
// Turns an identity edit into undoable commands on the open project's
// bus and refreshes what shows the character afterwards. Made anew for
// each action; without an open project both operations do nothing.
#include "features/character/domain/character_identity_draft.h"
#include "features/character/domain/character_poster_field.h"

#include <memory>
#include <qcoro/qcorotask.h>

namespace zelk {

class Clock;
class LoreLinkRetargeting;
class ProjectSession;
class ProviderContainer;

inline const QString kIdentityProfileNotFoundMessage = QStringLiteral("Character identity profile not found");

class CharacterIdentityActions {
 public:
  explicit CharacterIdentityActions(ProviderContainer& providers) : m_providers(&providers) {}

  // A rename first (its own undo step) when the draft renames, then one
  // update when anything else changed after trimming. The character and
  // the project's list are refreshed even when nothing ran.
  QCoro::Task<void> applyEdit(CharacterModel character, CharacterIdentityDraft draft);
  // Replaces the stored profile; a character without one fails with
  // "Character identity profile not found".
  QCoro::Task<void> update(CharacterIdentityProfile profile);
  // Stores `notes` as the character's private notes in `session`, keeping
  // the rest of the profile as stored then; fails when that session is gone.
  QCoro::Task<void> updateNotes(std::weak_ptr<ProjectSession> session, QString characterId, QString notes);
  // Stores a text typed into one of the character's poster fields over what
  // the character holds now, as applyEdit does; see storeCharacterPosterText.
  QCoro::Task<void> storePosterText(QString characterId, CharacterPosterField field, QString text);

 private:
  ProviderContainer* m_providers;
};

// As updateNotes, for callers without the container; what shows the
// character is theirs to refresh.
QCoro::Task<void> storeCharacterNotes(std::shared_ptr<ProjectSession> session, const Clock* clock,
                                      QString characterId, QString notes);
// A text typed into one of the character's poster fields, read as the poster
// reads it (characterDraftFor) over the character as stored now, stored in
// `session` as applyEdit stores it: an ArgumentError with the poster's
// message when the text is refused, a StateError when the character is
// gone. What shows the character is the caller's to refresh.
QCoro::Task<void> storeCharacterPosterText(std::shared_ptr<ProjectSession> session, const Clock* clock,
                                           std::shared_ptr<LoreLinkRetargeting> loreLinks, QString characterId,
                                           CharacterPosterField field, QString text);

}  // namespace zelk
