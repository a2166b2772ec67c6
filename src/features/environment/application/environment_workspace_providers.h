#pragma once
// The environment workspace's and inspector's providers, keyed by asset id.
// The screen and the inspector load the row separately, each with its own
// cache; the inspector's also reads again after a committed, undone or
// redone command, so the column never shows a stale row.
#include "core/state/future_provider.h"
#include "features/environment/domain/environment_model.h"
#include "features/environment/domain/environment_workspace_data.h"

#include <optional>

namespace zelk {

QCoro::Task<std::optional<EnvironmentModel>> loadEnvironmentWorkspace(Ref ref, QString assetId);
QCoro::Task<std::optional<EnvironmentModel>> loadEnvironmentInspector(Ref ref, QString assetId);
QCoro::Task<EnvironmentWorkspaceData> loadEnvironmentWorkspaceData(Ref ref, QString assetId);

// None without a session or for an unknown id.
inline const FutureProviderFamily<std::optional<EnvironmentModel>, QString> environmentWorkspaceProvider{
    "environmentWorkspaceProvider", loadEnvironmentWorkspace};
inline const FutureProviderFamily<std::optional<EnvironmentModel>, QString> environmentInspectorProvider{
    "environmentInspectorProvider", loadEnvironmentInspector};
// Empty without a session.
inline const FutureProviderFamily<EnvironmentWorkspaceData, QString> environmentWorkspaceDataProvider{
    "environmentWorkspaceDataProvider", loadEnvironmentWorkspaceData};

}  // namespace zelk
