#pragma once
// The creature workspace's record, keyed by asset id: the creature, its
// physical profile, abilities and modes, read one after another. Without a
// session the record is empty; a failed read fails the whole value. It is
// read again when the session changes.
#include "core/state/future_provider.h"
#include "features/creatures/domain/creature_workspace_record.h"

namespace zelk {

QCoro::Task<CreatureWorkspaceRecord> loadCreatureWorkspace(Ref ref, QString assetId);

inline const FutureProviderFamily<CreatureWorkspaceRecord, QString> creatureWorkspaceProvider{
    "creatureWorkspaceProvider", loadCreatureWorkspace};

}  // namespace zelk
