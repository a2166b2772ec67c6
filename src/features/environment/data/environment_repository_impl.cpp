/*
 * Copies environment rows and their profiles into plain domain structs, so callers hold no row
 * types. The three reads go through the DAO of the database in m_database. They contain no
 * co_await, so the queries run on the calling thread without suspending.
 */
#include "features/environment/data/environment_repository_impl.h"

#include "database/project/daos/environment_dao.h"
#include "database/project/project_database.h"

namespace zelk {

namespace {

EnvironmentModel modelOf(const db::Environment& row) {
  // Filled by position: the getters must follow the field order of EnvironmentModel, and as its
  // fields are all strings the compiler would not notice a swap.
  return EnvironmentModel{row.assetId(),  row.projectId(),    row.name(),    row.environmentType(), row.description(),
                          row.location(), row.architecture(), row.terrain(), row.notes()};
}

}  // namespace

QCoro::Task<std::vector<EnvironmentModel>> EnvironmentRepositoryImpl::getEnvironments() {
  std::vector<EnvironmentModel> out;
  for (const db::Environment& row : m_database->environmentDao().getEnvironments(m_projectId)) {
    out.push_back(modelOf(row));
  }
  co_return out;
}

QCoro::Task<std::optional<EnvironmentModel>> EnvironmentRepositoryImpl::getEnvironment(QString assetId) {
  const std::optional<db::Environment> row = m_database->environmentDao().getEnvironment(assetId);
  if (!row) co_return std::nullopt;
  co_return modelOf(*row);
}

QCoro::Task<EnvironmentWorkspaceData> EnvironmentRepositoryImpl::getWorkspaceData(QString assetId) {
  EnvironmentDao& dao = m_database->environmentDao();
  const auto weather = dao.getWeatherProfiles(assetId);
  const auto lighting = dao.getLightingProfiles(assetId);
  const auto zones = dao.getZones(assetId);
  const auto states = dao.getContinuityStates(assetId);

  EnvironmentWorkspaceData data;
  // Several profiles may exist but one is shown. front() relies on the DAO listing the default
  // weather profile first, and back() below on the newest continuity state coming last.
  if (!weather.empty()) {
    const auto& first = weather.front();
    data.weather = EnvironmentWeatherData{first.weatherPreset(), first.intensity(), first.visibility()};
  }
  if (!lighting.empty()) {
    const auto& first = lighting.front();
    data.lighting = EnvironmentLightingData{first.timePreset(), first.keyLight(), first.fogDensity()};
  }
  for (const auto& zone : zones) data.zones << zone.name();
  if (!states.empty()) data.continuityState = states.back().name();
  co_return data;
}

}  // namespace zelk
