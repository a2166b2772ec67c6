/*
 * Answers each call with one filtered select on the project database and returns the typed rows.
 * The object keeps nothing but a reference to the database, so the database must outlive it and
 * repeated calls query again. Environments are found by project or by asset id; the detail lists
 * are all found by environment id.
 */
#include "database/project/daos/environment_dao.h"

#include "database/project/project_database.h"

namespace zelk {

using db::EnvironmentContinuityStatesTable;
using db::EnvironmentLightingProfilesTable;
using db::EnvironmentsTable;
using db::EnvironmentWeatherProfilesTable;
using db::EnvironmentZonesTable;

std::vector<db::Environment> EnvironmentDao::getEnvironments(const QString& projectId) {
  return m_database.environments().select(
      {.where = EnvironmentsTable::projectId.equals(projectId), .orderBy = {EnvironmentsTable::name.asc()}});
}

// An id without an environment gives an empty optional, not an error.
std::optional<db::Environment> EnvironmentDao::getEnvironment(const QString& assetId) {
  return m_database.environments().selectOne({.where = EnvironmentsTable::assetId.equals(assetId)});
}

std::vector<db::EnvironmentContinuityState> EnvironmentDao::getContinuityStates(const QString& environmentId) {
  return m_database.environmentContinuityStates().select({
      .where = EnvironmentContinuityStatesTable::environmentId.equals(environmentId),
      .orderBy = {EnvironmentContinuityStatesTable::createdAt.asc()},
  });
}

// Zones that share a sort order have no second sort key, so their order among themselves is not
// fixed.
std::vector<db::EnvironmentZone> EnvironmentDao::getZones(const QString& environmentId) {
  return m_database.environmentZones().select({
      .where = EnvironmentZonesTable::environmentId.equals(environmentId),
      .orderBy = {EnvironmentZonesTable::sortOrder.asc()},
  });
}

// No order is requested, so callers must not rely on the position of a profile in the list.
std::vector<db::EnvironmentLightingProfile> EnvironmentDao::getLightingProfiles(const QString& environmentId) {
  return m_database.environmentLightingProfiles().select(
      {.where = EnvironmentLightingProfilesTable::environmentId.equals(environmentId)});
}

std::vector<db::EnvironmentWeatherProfile> EnvironmentDao::getWeatherProfiles(const QString& environmentId) {
  // Descending puts true before false. The flag is the only sort key, so the other profiles follow
  // in no fixed order.
  return m_database.environmentWeatherProfiles().select({
      .where = EnvironmentWeatherProfilesTable::environmentId.equals(environmentId),
      .orderBy = {EnvironmentWeatherProfilesTable::isDefault.desc()},
  });
}

}  // namespace zelk
