#pragma once
// What screens read of characters: a project's list, one character, its
// identity profile and its portrait. Each answers for the open session
// only and is read again when the session changes or someone invalidates
// it; the list, the character and the profile also follow every change
// committed, undone or redone on the session's command bus.
#include "core/state/future_provider.h"
#include "features/character/domain/character_model.h"

#include <optional>
#include <vector>

namespace zelk {

QCoro::Task<std::vector<CharacterModel>> loadCharacters(Ref ref, QString projectId);
QCoro::Task<std::optional<CharacterModel>> loadCharacterWorkspace(Ref ref, QString characterId);
QCoro::Task<std::optional<CharacterIdentityProfile>> loadCharacterIdentity(Ref ref, QString characterId);
QCoro::Task<std::optional<QString>> loadCharacterPortrait(Ref ref, QString assetId);
QCoro::Task<CharacterScopeStates> loadCharacterScopeStates(Ref ref, QString characterId);

// In database order; empty without a session or for another project.
inline const FutureProviderFamily<std::vector<CharacterModel>, QString> characterControllerProvider{
    "characterControllerProvider", loadCharacters};
// None without a session or for a character of another project.
inline const FutureProviderFamily<std::optional<CharacterModel>, QString> characterWorkspaceProvider{
    "characterWorkspaceProvider", loadCharacterWorkspace};
inline const FutureProviderFamily<std::optional<CharacterIdentityProfile>, QString> characterIdentityProvider{
    "characterIdentityProvider", loadCharacterIdentity};
// The asset's thumbnail path while a file is there (a relative one inside
// the open package); none otherwise.
inline const FutureProviderFamily<std::optional<QString>, QString> characterPortraitProvider{
    "characterPortraitProvider", loadCharacterPortrait};

// The three layers of the character; an empty map without a session.
inline const FutureProviderFamily<CharacterScopeStates, QString> characterScopeStatesProvider{
    "characterScopeStatesProvider", loadCharacterScopeStates};

}  // namespace zelk
