/*
 * Turns one staged entry into JSON and back. The kind decides which fingerprint goes with the
 * path: a single digest for a file, a map of digests for a folder. Reading is strict, so a missing
 * or mistyped member, an unknown kind or a path that could lead outside gives none instead of a
 * half-filled entry.
 */
#include "project_store/persistence/staged_area.h"

#include <nlohmann/json.hpp>

namespace zelk {

namespace {

// Only the form is judged here; the path is resolved against the package
// (links included) before anything touches it.
bool staysInsidePackage(const QString& path) {
  if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\'))) return false;
  // A colon in second place marks a drive, so "C:/x" is refused and so is the drive-relative
  // "C:x".
  if (path.size() >= 2 && path.at(1) == QLatin1Char(':')) return false;
  // Whole segments are compared after backslashes become slashes: "a/../b" and "a\..\b" are
  // refused, while "a..b" passes.
  for (const QString& segment : QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'))) {
    if (segment == QLatin1String("..")) return false;
  }
  return true;
}

}  // namespace

Json StagedArea::toJson() const {
  Json json = Json::object();
  json["path"] = toStd(path);
  json["kind"] = isDirectory ? "directory" : "file";
  if (isDirectory) {
    Json digests = Json::object();
    for (const auto& [relative, digest] : files) digests[toStd(relative)] = toStd(digest);
    json["files"] = std::move(digests);
  } else {
    json["sha256"] = toStd(sha256);
  }
  return json;
}

std::optional<StagedArea> StagedArea::fromJson(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto path = value.find("path");
  const auto kind = value.find("kind");
  if (path == value.end() || !path->is_string() || kind == value.end() || !kind->is_string()) return std::nullopt;
  StagedArea area;
  area.path = toQString(path->get<std::string>());
  if (!staysInsidePackage(area.path)) return std::nullopt;
  if (*kind == "file") {
    const auto digest = value.find("sha256");
    if (digest == value.end() || !digest->is_string()) return std::nullopt;
    area.sha256 = toQString(digest->get<std::string>());
    return area;
  }
  if (*kind == "directory") {
    const auto files = value.find("files");
    if (files == value.end() || !files->is_object()) return std::nullopt;
    area.isDirectory = true;
    // An empty object is accepted, as that is what toJson writes for a folder without recorded
    // files.
    for (const auto& [relative, digest] : files->items()) {
      if (!digest.is_string()) return std::nullopt;
      area.files[toQString(relative)] = toQString(digest.get<std::string>());
    }
    return area;
  }
  return std::nullopt;
}

}  // namespace zelk
