/*
 * Reads the `.json` files directly inside `.versions` and turns each into a snapshot description,
 * sorted by creation time. The public coroutine hands a copy of the package to a worker, which
 * lists, parses and sorts in one go. An exception from one file ends the listing, so no partial
 * list is returned.
 */
#include "features/project_resilience/application/project_version_control_service.h"

#include "core/async/worker.h"
#include "core/errors.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace zelk {

namespace {

// Gives a required text member; `file` serves only to name the snapshot in the error. An empty
// text is accepted, since only presence and type are checked.
QString textMember(const Json& json, const char* name, const QString& file) {
  const auto found = json.find(name);
  if (found == json.end() || !found->is_string()) {
    throw FormatException(QStringLiteral("Snapshot member \"") + QString::fromLatin1(name) +
                          QStringLiteral("\" missing or not a text: ") + file);
  }
  return toQString(found->get<std::string>());
}

ProjectSnapshot readSnapshot(const QString& file) {
  // The path comes from an earlier folder listing, so the file may have gone by the time it is
  // read.
  if (!fs::exists(file)) throw StateError(QStringLiteral("Snapshot not found: ") + file);
  const Json json = parseJson(fs::readFile(file));
  if (!json.is_object()) throw FormatException(QStringLiteral("Snapshot is not a JSON object: ") + file);
  // Called only for its check: a snapshot without a text "projectId" is rejected, though the value
  // is not kept. "data" below is likewise required but not returned.
  textMember(json, "projectId", file);
  const auto data = json.find("data");
  if (data == json.end() || !data->is_object()) {
    throw FormatException(QStringLiteral("Snapshot member \"data\" missing or not an object: ") + file);
  }
  return {textMember(json, "id", file), textMember(json, "label", file), textMember(json, "assetType", file),
          textMember(json, "assetId", file), DateTime::parse(textMember(json, "createdAt", file))};
}

std::vector<ProjectSnapshot> listNow(const ProjectPackage& package) {
  const QString folder = package.resolve(QStringLiteral(".versions"));
  if (!fs::isDirectory(folder)) return {};
  std::vector<ProjectSnapshot> snapshots;
  for (const DirectEntry& entry : listDirectEntries(folder)) {
    if (entry.kind == DirectEntry::Kind::file && entry.name.endsWith(QStringLiteral(".json"))) {
      snapshots.push_back(readSnapshot(entry.path));
    }
  }
  // Snapshots with equal creation times stay in the order in which the folder listing gave them.
  std::stable_sort(snapshots.begin(), snapshots.end(),
                   [](const ProjectSnapshot& a, const ProjectSnapshot& b) { return a.createdAt.isAfter(b.createdAt); });
  return snapshots;
}

}  // namespace

ProjectVersionControlService::ProjectVersionControlService(ProjectPackage package) : m_package(std::move(package)) {}

QCoro::Task<std::vector<ProjectSnapshot>> ProjectVersionControlService::listSnapshots() const {
  auto work = [package = m_package] { return listNow(package); };
  co_return co_await async::runOnWorker(std::move(work));
}

}  // namespace zelk
