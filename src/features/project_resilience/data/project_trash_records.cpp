#include "features/project_resilience/data/project_trash_records.h"

#include "core/errors.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "core/platform/paths.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace zelk {

namespace {

std::optional<QString> textMember(const Json& json, const char* name) {
  const auto found = json.find(name);
  if (found == json.end() || !found->is_string()) return std::nullopt;
  return toQString(found->get<std::string>());
}

// A record names package-relative paths; one that points elsewhere would
// let a restore write, or a trash action read, outside the package.
bool staysInside(const ProjectPackage& package, const QString& path) {
  try {
    package.resolve(path);
    return true;
  } catch (const ArgumentError&) {
    return false;
  }
}

std::optional<TrashRecord> readRecord(const ProjectPackage& package, const QString& file) {
  Json json;
  try {
    json = parseJson(fs::readFile(file));
  } catch (const ZelkException&) {
    return std::nullopt;
  }
  if (!json.is_object()) return std::nullopt;
  const std::optional<QString> originalPath = textMember(json, "originalPath");
  const std::optional<QString> trashPath = textMember(json, "trashPath");
  const std::optional<QString> deletedAt = textMember(json, "deletedAt");
  if (!originalPath || !trashPath || !deletedAt) return std::nullopt;
  const std::optional<DateTime> time = DateTime::tryParse(*deletedAt);
  if (!time) return std::nullopt;
  if (!staysInside(package, *originalPath) || !staysInside(package, *trashPath)) return std::nullopt;
  return TrashRecord{file, *originalPath, *trashPath, *time};
}

}  // namespace

std::vector<TrashRecord> ProjectTrashRecords::read(const ProjectPackage& package) {
  const QString folder = package.trashDirectory();
  if (!fs::isDirectory(folder)) return {};
  std::vector<TrashRecord> records;
  for (const DirectEntry& entry : listDirectEntries(folder)) {
    if (entry.kind != DirectEntry::Kind::file || paths::extension(entry.name) != QStringLiteral(".json")) continue;
    if (std::optional<TrashRecord> record = readRecord(package, entry.path)) records.push_back(std::move(*record));
  }
  return records;
}

}  // namespace zelk
