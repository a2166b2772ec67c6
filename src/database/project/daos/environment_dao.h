#pragma once
// A project's environments with their zones, continuity states and lighting
// and weather profiles, for the workspaces and inspectors. Reads only.
#include "database/project/tables/environment_profiles.h"
#include "database/project/tables/environments.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelk {

class ProjectDatabase;

class EnvironmentDao {
 public:
  explicit EnvironmentDao(ProjectDatabase& database) : m_database(database) {}

  // By name, code point by code point (upper case before lower case).
  std::vector<db::Environment> getEnvironments(const QString& projectId);
  std::optional<db::Environment> getEnvironment(const QString& assetId);
  // Oldest first.
  std::vector<db::EnvironmentContinuityState> getContinuityStates(const QString& environmentId);
  // By sort order.
  std::vector<db::EnvironmentZone> getZones(const QString& environmentId);
  std::vector<db::EnvironmentLightingProfile> getLightingProfiles(const QString& environmentId);
  // Default profiles first.
  std::vector<db::EnvironmentWeatherProfile> getWeatherProfiles(const QString& environmentId);

 private:
  ProjectDatabase& m_database;
};

}  // namespace zelk
