#pragma once
#include "core/json/json.h"
#include "core/publishing/sem_ver.h"

#include <QString>

#include <utility>
#include <vector>

namespace zelk::publishing {

enum class BuildTarget { web, desktop, mobile };

// The value's name ("web"); `toString` of the enumeration adds its type.
QString targetName(BuildTarget target);

// What one release ships: its version, notes and an artifact per target, in
// the order they were given.
class PublishManifest {
 public:
  using Artifacts = std::vector<std::pair<BuildTarget, QString>>;

  // Throws ArgumentError when the changelog is blank.
  PublishManifest(SemVer version, QString changelog, QString checksum, Artifacts artifacts);

  const SemVer& version() const { return m_version; }
  const QString& changelog() const { return m_changelog; }
  const QString& checksum() const { return m_checksum; }
  const Artifacts& artifacts() const { return m_artifacts; }

  Json toJson() const;

 private:
  SemVer m_version;
  QString m_changelog;
  QString m_checksum;
  Artifacts m_artifacts;
};

}  // namespace zelk::publishing
