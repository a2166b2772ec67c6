#include "app/bootstrap/startup_recovery_policy.h"

#include "core/errors.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "core/platform/paths.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace zelk {

QString startupModeName(StartupMode mode) {
  switch (mode) {
    case StartupMode::normal: return QStringLiteral("normal");
    case StartupMode::safe: return QStringLiteral("safe");
    case StartupMode::recovery: return QStringLiteral("recovery");
  }
  return QStringLiteral("normal");
}

QString toString(StartupMode mode) { return QStringLiteral("StartupMode.") + startupModeName(mode); }

std::string StartupFailureState::toJsonString() const {
  Json json = Json::object();
  json["consecutiveFailures"] = consecutiveFailures;
  return toCompactJson(json);
}

StartupFailureState StartupFailureState::fromJsonString(const std::string& text) {
  const Json json = parseJson(text);
  if (!json.is_object()) throw FormatException(QStringLiteral("startup state is not a JSON object"));
  const auto it = json.find("consecutiveFailures");
  if (it == json.end() || it->is_null()) return {0};
  if (!it->is_number()) throw FormatException(QStringLiteral("consecutiveFailures is not a number"));
  // Real numbers are cut toward zero. Values beyond the integer range are
  // held at its edge, so that adding this start cannot overflow.
  const double value = std::trunc(it->get<double>());
  constexpr int kMax = std::numeric_limits<int>::max() - 1;
  constexpr int kMin = std::numeric_limits<int>::min();
  if (it->is_number_integer() || it->is_number_unsigned()) {
    if (it->is_number_unsigned()) return {static_cast<int>(std::min<std::uint64_t>(it->get<std::uint64_t>(), kMax))};
    return {static_cast<int>(std::clamp<std::int64_t>(it->get<std::int64_t>(), kMin, kMax))};
  }
  return {static_cast<int>(std::clamp(value, static_cast<double>(kMin), static_cast<double>(kMax)))};
}

StartupFailureStore::StartupFailureStore(QString filePath, Replacements replacements)
    : m_filePath(std::move(filePath)), m_replacements(std::move(replacements)) {}

StartupFailureState StartupFailureStore::read() const {
  try {
    const bool present = m_replacements.exists ? m_replacements.exists() : fs::exists(m_filePath);
    if (!present) return {0};
    const std::string text =
        m_replacements.readText ? m_replacements.readText() : fs::readFile(m_filePath).toStdString();
    return StartupFailureState::fromJsonString(text);
  } catch (const FormatException&) {
    return {0};
  } catch (const FileSystemException&) {
    return {0};
  }
}

void StartupFailureStore::write(const StartupFailureState& state) const {
  const std::string text = state.toJsonString();
  if (m_replacements.writeText) {
    m_replacements.writeText(text);
    return;
  }
  try {
    fs::createDirectories(paths::dirName(m_filePath));
    fs::writeFileSynced(m_filePath, QByteArray::fromStdString(text));
  } catch (const FileSystemException&) {
    // The counter stays as it was; this start runs in the mode already chosen.
  }
}

void StartupFailureStore::reset() const {
  if (m_replacements.remove) {
    m_replacements.remove();
    return;
  }
  try {
    if (fs::exists(m_filePath)) fs::removeFile(m_filePath);
  } catch (const FileSystemException&) {
  }
}

StartupRecoveryOutcome StartupRecoveryPolicy::decide(const std::function<StartupFailureState()>& read,
                                                     const std::function<void(const StartupFailureState&)>& write) {
  const int failures = read().consecutiveFailures + 1;
  write(StartupFailureState{failures});
  StartupRecoveryOutcome outcome;
  outcome.consecutiveFailures = failures;
  outcome.mode = failures < 2 ? StartupMode::normal : (failures == 2 ? StartupMode::safe : StartupMode::recovery);
  outcome.showDiagnosticsHint = failures > 3;
  return outcome;
}

}  // namespace zelk
