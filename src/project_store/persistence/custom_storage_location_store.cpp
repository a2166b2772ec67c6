/*
 * Keeps the chosen projects root in a small JSON registry and changes it only after the target
 * folder has been tested. Public calls queue on one mutex and then run their Unlocked counterpart,
 * so the read, probe and save of one change are not interleaved with another call on the same
 * store. A change reads the current state, carries its bound project id over and writes a whole
 * new registry. Health is not stored: it is worked out from the disk at each read.
 */
#include "project_store/persistence/custom_storage_location_store.h"

#include "core/async/async_mutex.h"
#include "core/async/worker.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "core/platform/paths.h"
#include "project_store/persistence/custom_storage_location.h"
#include "project_store/persistence/project_recovery_service.h"
#include "project_store/project_package/project_package.h"

#include <nlohmann/json.hpp>

namespace zelk {

namespace {

// A missing key and an explicit null both come back as nullopt, matching the null that save()
// writes for an absent value. A value of another type, such as 5, makes the whole registry
// unreadable instead of being dropped.
std::optional<QString> optionalText(const Json& object, const char* key, const QString& file) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) {
    throw CustomStorageRegistryUnreadableException(
        file, QStringLiteral("\"%1\" must be a text or null").arg(QLatin1String(key)));
  }
  return toQString(it->get<std::string>());
}

CustomStorageLocationState decode(const QString& file) {
  CustomStorageLocationState state;
  // Having no registry yet is a normal state, so the defaults are returned rather than an error.
  if (!fs::exists(file)) return state;
  QByteArray text;
  try {
    text = fs::readFile(file);
  } catch (const fs::UnusableFileException& error) {
    // Read and parse failures are turned into the one exception type that loadUnlocked() names to
    // readWithFallback.
    throw CustomStorageRegistryUnreadableException(file, error.toString());
  }
  Json json;
  try {
    json = parseJson(text);
  } catch (const FormatException& error) {
    throw CustomStorageRegistryUnreadableException(file, error.toString());
  }
  if (!json.is_object()) {
    throw CustomStorageRegistryUnreadableException(
        file, FormatException(QStringLiteral("Storage registry must be a JSON object")).toString());
  }
  const auto version = json.find("schemaVersion");
  if (version != json.end() && !version->is_null()) {
    if (!version->is_number_integer()) {
      throw CustomStorageRegistryUnreadableException(file, QStringLiteral("\"schemaVersion\" must be an integer"));
    }
    state.schemaVersion = version->get<int>();
  }
  state.activeLocation = optionalText(json, "activeLocation", file);
  state.boundProjectId = optionalText(json, "boundProjectId", file);
  if (state.activeLocation) {
    // A path that now leads to a file also ends up as missingDrive, as only an existing folder
    // counts as healthy. The location itself is kept in the state either way.
    state.status = fs::isDirectory(*state.activeLocation) ? StorageLocationStatus::healthy
                                                          : StorageLocationStatus::missingDrive;
    state.activeLocation = CustomStorageLocation::normalizeStored(*state.activeLocation);
  }
  return state;
}

Json nullable(const std::optional<QString>& text) { return text ? Json(toStd(*text)) : Json(nullptr); }

// Fails unless the probe found a writable folder with enough free space.
void requireUsable(const StorageLocationProbeResult& probe, const QString& unusable, const QString& lacksSpace) {
  if (!probe.exists || !probe.writable) throw StateError(unusable + storageProbeReasonName(probe.reason));
  if (probe.reason == StorageProbeReason::notEnoughSpace) {
    throw StateError(lacksSpace + QString::number(probe.freeBytes) + QStringLiteral(" bytes free, ") +
                     QString::number(CustomStorageLocation::kMinimumFreeBytes) + QStringLiteral(" required"));
  }
}

// The bound id comes from the stored file, so it may only name a package
// folder inside `location`.
bool containsPackage(const QString& location, const QString& projectId) {
  if (projectId.contains(QLatin1Char('/')) || projectId.contains(QLatin1Char('\\'))) return false;
  try {
    return fs::isDirectory(paths::resolveInside(location, projectId + ProjectPackage::kSuffix));
  } catch (const PathEscapeException&) {
    // An id that leads out of the folder counts as a package that is not there, so relinking is
    // refused with the ordinary error.
    return false;
  }
}

}  // namespace

// The base class is initialised before the members, so the message is built while both arguments
// still hold their text; the moves come after.
CustomStorageRegistryUnreadableException::CustomStorageRegistryUnreadableException(QString path, QString error)
    : ZelkException(QStringLiteral("CustomStorageRegistryUnreadableException(") + path + QStringLiteral(": ") +
                    error + QLatin1Char(')')),
      m_path(std::move(path)),
      m_error(std::move(error)) {}

// Keeps only the reader's address, so the reader must outlive the store.
CustomStorageLocationStore::CustomStorageLocationStore(QString file, const DriveSpaceReader& reader)
    : m_file(std::move(file)), m_reader(&reader), m_mutex(std::make_unique<AsyncMutex>()) {}

// Defined here because the header only forward-declares AsyncMutex, and unique_ptr needs the
// complete type to delete it.
CustomStorageLocationStore::~CustomStorageLocationStore() = default;

QCoro::Task<CustomStorageLocationState> CustomStorageLocationStore::load() {
  return m_mutex->run([this] { return loadUnlocked(); });
}

QCoro::Task<void> CustomStorageLocationStore::setActiveLocation(QString raw) {
  // Captured by value, as a queued call may start after this function has returned.
  return m_mutex->run([this, raw] { return setActiveLocationUnlocked(raw); });
}

QCoro::Task<void> CustomStorageLocationStore::relinkLocation(QString raw) {
  return m_mutex->run([this, raw] { return relinkLocationUnlocked(raw); });
}

// For code that already runs under the mutex: calling load() there would queue behind its own
// caller and never finish.
QCoro::Task<CustomStorageLocationState> CustomStorageLocationStore::loadUnlocked() {
  // A write cut short is finished, or the backup put back, with flushes: on
  // a worker.
  auto read = [file = m_file] {
    return ProjectRecoveryService::instance()
        .readWithFallback<CustomStorageRegistryUnreadableException>(file, decode)
        .value;
  };
  co_return co_await async::runOnWorker(std::move(read));
}

QCoro::Task<void> CustomStorageLocationStore::setActiveLocationUnlocked(QString raw) {
  const QString location = CustomStorageLocation::normalizeLocation(raw);
  if (!fs::isDirectory(location)) {
    // Asked before anything is created, so a missing drive gets its own error.
    if (!CustomStorageLocation::nearestExistingAncestor(location)) {
      throw StateError(QStringLiteral("Custom storage drive is missing: ") + location);
    }
    // Each new folder's name is flushed in its parent.
    auto make = [location] { fs::createDirectories(location); };
    co_await async::runOnWorker(std::move(make));
  }
  // The probe's write is flushed: on a worker.
  auto probe = [location, reader = m_reader] { return CustomStorageLocation::probe(location, *reader); };
  const StorageLocationProbeResult probed = co_await async::runOnWorker(std::move(probe));
  requireUsable(probed, QStringLiteral("Custom storage location is not usable: "),
                QStringLiteral("Custom storage location lacks free space: "));
  // Read for the bound id, which the new state must carry over. If this throws, nothing is saved,
  // so a failed read cannot wipe the binding.
  const CustomStorageLocationState current = co_await loadUnlocked();
  // A named value: g++ 12 destroys braced temporaries of a co_await twice.
  CustomStorageLocationState next{1, location, current.boundProjectId, StorageLocationStatus::healthy};
  co_await save(std::move(next));
}

QCoro::Task<void> CustomStorageLocationStore::relinkLocationUnlocked(QString raw) {
  const QString location = CustomStorageLocation::normalizeLocation(raw);
  const CustomStorageLocationState current = co_await loadUnlocked();
  // Checked before the probe, so that a wrong folder is refused without a test write in it. With
  // no bound project, any folder that passes the probe will do.
  if (current.boundProjectId && !containsPackage(location, *current.boundProjectId)) {
    throw StateError(QStringLiteral("Relink target does not contain the bound project"));
  }
  auto probe = [location, reader = m_reader] { return CustomStorageLocation::probe(location, *reader); };
  const StorageLocationProbeResult probed = co_await async::runOnWorker(std::move(probe));
  requireUsable(probed, QStringLiteral("Relink location is not usable: "),
                QStringLiteral("Relink location lacks free space: "));
  // A named value: g++ 12 destroys braced temporaries of a co_await twice.
  CustomStorageLocationState next{1, location, current.boundProjectId, StorageLocationStatus::healthy};
  co_await save(std::move(next));
}

// The status is left out, since decode() derives it again from the folder.
QCoro::Task<void> CustomStorageLocationStore::save(CustomStorageLocationState state) {
  Json json = Json::object();
  json["schemaVersion"] = state.schemaVersion;
  json["activeLocation"] = nullable(state.activeLocation);
  json["boundProjectId"] = nullable(state.boundProjectId);
  co_await ProjectRecoveryService::instance().atomicWrite(toQString(toPrettyJson(json, true)), m_file);
}

}  // namespace zelk
