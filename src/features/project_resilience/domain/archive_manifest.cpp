#include "features/project_resilience/domain/archive_manifest.h"

#include "core/json/json.h"

#include <nlohmann/json.hpp>

namespace zelk {

QByteArray ArchiveManifest::toJsonText() const {
  Json json = Json::object();
  json["format"] = toStd(kFormat);
  json["version"] = kVersion;
  json["projectId"] = toStd(projectId);
  json["sourceSchemaVersion"] = sourceSchemaVersion;
  json["checksum"] = toStd(checksum);
  return QByteArray::fromStdString(toCompactJson(json));
}

}  // namespace zelk
