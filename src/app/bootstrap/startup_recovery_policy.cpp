#include "app/bootstrap/startup_recovery_policy.h"

#include "core/async/worker_throttle.h"
#include "core/errors.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "core/platform/paths.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace zelk {

namespace {

// The state in a file on disk; none when the file is missing, unreadable,
// not a regular file, empty, torn or otherwise malformed.
std::optional<StartupFailureState> readStateFile(const QString& path) {
  try {
    return StartupFailureState::fromJsonString(fs::readFile(path).toStdString());
  } catch (const FormatException&) {
    return std::nullopt;
  } catch (const FileSystemException&) {
    return std::nullopt;
  }
}

void removeIfPresent(const QString& path) {
  if (fs::exists(path)) fs::removeFile(path);
}

}  // namespace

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
  // held at its edge, so that adding this start cannot overflow; a count
  // below 0 means no failed start.
  const double value = std::trunc(it->get<double>());
  constexpr int kMax = std::numeric_limits<int>::max() - 1;
  constexpr int kMin = 0;
  if (it->is_number_integer() || it->is_number_unsigned()) {
    if (it->is_number_unsigned()) return {static_cast<int>(std::min<std::uint64_t>(it->get<std::uint64_t>(), kMax))};
    return {static_cast<int>(std::clamp<std::int64_t>(it->get<std::int64_t>(), kMin, kMax))};
  }
  return {static_cast<int>(std::clamp(value, static_cast<double>(kMin), static_cast<double>(kMax)))};
}

StartupFailureStore::StartupFailureStore(QString filePath, Replacements replacements)
    : m_filePath(std::move(filePath)),
      m_replacements(std::move(replacements)),
      m_flushes(std::make_shared<async::WorkerThrottle>([] { return std::size_t(1); })) {}

QString StartupFailureStore::backupPath() const { return m_filePath + QStringLiteral(".bak"); }

StartupFailureState StartupFailureStore::read() const {
  if (m_replacements.exists || m_replacements.readText) {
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
  if (const auto state = readStateFile(m_filePath)) return *state;
  // A damaged file, or none left by a write that stopped between its two
  // renames: the backup holds the count before that write. A file that was
  // reset has no backup either.
  return readStateFile(backupPath()).value_or(StartupFailureState{0});
}

void StartupFailureStore::write(const StartupFailureState& state) const {
  const std::string text = state.toJsonString();
  if (m_replacements.writeText) {
    m_replacements.writeText(text);
    return;
  }
  // Never written in place: a start killed half way must leave a whole file,
  // either the old one or the new one.
  const QString temporary = m_filePath + QStringLiteral(".tmp");
  try {
    const QStringList changed = fs::createDirectoriesUnflushed(paths::dirName(m_filePath));
    removeIfPresent(temporary);
    // The count is in place before the start goes on, so a start that kills
    // the process still counts; only the flush waits for a worker. A power
    // cut before it may leave the new file empty or torn: it then reads as
    // the backup, whose bytes an earlier flush made durable, so a cut costs
    // at most this start's count, never a wrong one.
    fs::overwriteRegularFile(temporary, QByteArray::fromStdString(text));
    // A damaged file is not worth keeping; the older backup is.
    if (readStateFile(m_filePath)) fs::renamePath(m_filePath, backupPath());
    fs::renamePath(temporary, m_filePath);
    m_flushes->post([file = m_filePath, changed] {
      try {
        fs::syncWritten(file, changed);
      } catch (const FileSystemException&) {
        // Gone already (a reset), or a disk that refuses: the names stand.
      }
    });
  } catch (const FileSystemException&) {
    // The counter stays as it was; this start runs in the mode already chosen.
  }
}

void StartupFailureStore::reset() const {
  if (m_replacements.remove) {
    m_replacements.remove();
    return;
  }
  for (const QString& path : {m_filePath, backupPath(), m_filePath + QStringLiteral(".tmp")}) {
    try {
      removeIfPresent(path);
    } catch (const FileSystemException&) {
    }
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
