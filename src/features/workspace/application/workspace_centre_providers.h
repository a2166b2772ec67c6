#pragma once
// What the centre pane reads of other parts' data until their own providers
// land: a character's display name for the header and the number of the
// project's creatures for the creature empty state.
#include "core/state/future_provider.h"

#include <QString>

#include <optional>

namespace zelk {

// The display name of the character with this asset id in the open
// project; none without a session or such a character.
QCoro::Task<std::optional<QString>> loadWorkspaceCharacterName(Ref ref, QString characterId);
inline const FutureProviderFamily<std::optional<QString>, QString> workspaceCharacterNameProvider{
    "workspaceCharacterNameProvider", loadWorkspaceCharacterName, {.autoDispose = true}};

// The number of creatures of the project when it is the open one, else 0.
QCoro::Task<int> loadWorkspaceCreatureCount(Ref ref, QString projectId);
inline const FutureProviderFamily<int, QString> workspaceCreatureCountProvider{
    "workspaceCreatureCountProvider", loadWorkspaceCreatureCount, {.autoDispose = true}};

}  // namespace zelk
