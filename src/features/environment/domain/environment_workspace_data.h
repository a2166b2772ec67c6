#pragma once
// What the environment workspace shows besides the environment row.
#include <QString>
#include <QStringList>

#include <optional>

namespace zelk {

struct EnvironmentWeatherData {
  QString weatherPreset;
  double intensity = 0;
  double visibility = 0;
  bool operator==(const EnvironmentWeatherData&) const = default;
};

struct EnvironmentLightingData {
  QString timePreset;
  QString keyLight;
  double fogDensity = 0;
  bool operator==(const EnvironmentLightingData&) const = default;
};

struct EnvironmentWorkspaceData {
  // The default weather profile when there is one, else the first.
  std::optional<EnvironmentWeatherData> weather;
  std::optional<EnvironmentLightingData> lighting;
  QStringList zones;
  // The name of the most recently created continuity state.
  std::optional<QString> continuityState;

  bool operator==(const EnvironmentWorkspaceData&) const = default;
};

}  // namespace zelk
