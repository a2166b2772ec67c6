#pragma once
#include "features/environment/domain/environment_model.h"
#include "features/environment/domain/environment_workspace_data.h"

#include <qcoro/qcorotask.h>

#include <vector>

namespace zelk {

// A project's environments; bound to one project when built.
class EnvironmentRepository {
 public:
  virtual ~EnvironmentRepository() = default;
  // By name in binary order (upper case before lower case).
  virtual QCoro::Task<std::vector<EnvironmentModel>> getEnvironments() = 0;
  virtual QCoro::Task<std::optional<EnvironmentModel>> getEnvironment(QString assetId) = 0;
  virtual QCoro::Task<EnvironmentWorkspaceData> getWorkspaceData(QString assetId) = 0;
};

}  // namespace zelk
