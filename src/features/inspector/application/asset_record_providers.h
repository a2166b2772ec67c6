#pragma once
// Reads of the character, identity and project asset rows that the
// inspector shows (the asset row itself is `supportingAssetProvider` of
// features/assets).
// The character and production-asset features own these reads; until they
// land, these defaults read the rows straight from the open project's tables.
#include "core/state/future_provider.h"
#include "database/project/tables/assets.h"
#include "database/project/tables/character_identity_profiles.h"
#include "database/project/tables/characters.h"

#include <optional>
#include <vector>

namespace zelk {

QCoro::Task<std::optional<db::Character>> loadCharacterWorkspace(Ref ref, QString characterId);
QCoro::Task<std::optional<db::CharacterIdentityProfileRow>> loadCharacterIdentity(Ref ref, QString characterId);
QCoro::Task<std::vector<db::Asset>> loadProjectAssets(Ref ref);

// The character's row, none without a session or for another project.
inline const FutureProviderFamily<std::optional<db::Character>, QString> characterWorkspaceProvider{
    "characterWorkspaceProvider", loadCharacterWorkspace};
inline const FutureProviderFamily<std::optional<db::CharacterIdentityProfileRow>, QString>
    characterIdentityProvider{"characterIdentityProvider", loadCharacterIdentity};
// Every `assets` row of the open project; empty without a session.
inline const FutureProvider<std::vector<db::Asset>> projectAssetsProvider{"projectAssetsProvider",
                                                                        loadProjectAssets};

}  // namespace zelk
