/*
 * Holds the data of a release, refuses a blank changelog on construction, and writes the rest to
 * JSON as given, with targets spelled by targetName.
 */
#include "core/publishing/publish_manifest.h"

#include "core/errors.h"

#include <nlohmann/json.hpp>

namespace zelk::publishing {

QString targetName(BuildTarget target) {
  switch (target) {
    case BuildTarget::web: return QStringLiteral("web");
    case BuildTarget::desktop: return QStringLiteral("desktop");
    case BuildTarget::mobile: return QStringLiteral("mobile");
  }
  return {};
}

PublishManifest::PublishManifest(SemVer version, QString changelog, QString checksum, Artifacts artifacts)
    : m_version(version),
      m_changelog(std::move(changelog)),
      m_checksum(std::move(checksum)),
      m_artifacts(std::move(artifacts)) {
  // Tests the member because the parameter has already been moved from.
  if (m_changelog.trimmed().isEmpty()) throw ArgumentError(QStringLiteral("changelog must not be empty"));
}

Json PublishManifest::toJson() const {
  Json artifacts = Json::object();
  // Targets become object keys, so if one is listed twice the later file replaces the earlier in
  // the JSON, while artifacts() still returns both.
  for (const auto& [target, file] : m_artifacts) artifacts[toStd(targetName(target))] = toStd(file);
  Json json = Json::object();
  json["version"] = toStd(m_version.toString());
  json["changelog"] = toStd(m_changelog);
  json["checksum"] = toStd(m_checksum);
  json["artifacts"] = std::move(artifacts);
  return json;
}

}  // namespace zelk::publishing
