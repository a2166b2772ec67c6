#pragma once
// What the inspector column and its relation and support sections read.
// Each family is keyed by an asset id, answers for the open project only,
// keeps its value while nothing watches it, and is computed again when the
// session changes or a change is committed through the project's command bus
// (so an undo or a renamed character never leaves the column stale).
#include "core/state/future_provider.h"
#include "features/inspector/domain/inspector_data.h"
#include "features/relations/application/relation_display_service.h"

#include <memory>
#include <optional>
#include <vector>

namespace zelk {

class ProjectSession;

// The open session as the inspector reads it: the last known session while
// the session provider reloads, null without one.
std::shared_ptr<ProjectSession> inspectorSession(Ref ref);

QCoro::Task<CharacterInspectorDetails> loadCharacterInspectorDetails(Ref ref, QString assetId);
QCoro::Task<std::optional<QString>> loadCharacterInspectorName(Ref ref, QString assetId);
QCoro::Task<std::optional<WeaponInspectorData>> loadWeaponInspector(Ref ref, QString assetId);
QCoro::Task<std::optional<WardrobeInspectorData>> loadWardrobeInspector(Ref ref, QString assetId);
QCoro::Task<std::vector<RelationDisplayItem>> loadRelationDisplay(Ref ref, QString assetId);

// Never none: the empty details without a session or for an asset of
// another project.
inline const FutureProviderFamily<CharacterInspectorDetails, QString> characterInspectorDetailsProvider{
    "characterInspectorDetailsProvider", loadCharacterInspectorDetails};
// The asset's name when it belongs to the open project.
inline const FutureProviderFamily<std::optional<QString>, QString> characterInspectorNameProvider{
    "characterInspectorNameProvider", loadCharacterInspectorName};
inline const FutureProviderFamily<std::optional<WeaponInspectorData>, QString> weaponInspectorProvider{
    "weaponInspectorProvider", loadWeaponInspector};
inline const FutureProviderFamily<std::optional<WardrobeInspectorData>, QString> wardrobeInspectorProvider{
    "wardrobeInspectorProvider", loadWardrobeInspector};
// Empty without a session.
inline const FutureProviderFamily<std::vector<RelationDisplayItem>, QString> relationDisplayProvider{
    "relationDisplayProvider", loadRelationDisplay};

}  // namespace zelk
