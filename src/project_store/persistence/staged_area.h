#pragma once
// One entry of the restore staging journal: where a staged copy lies inside
// the package and the fingerprints it had when the journal was written.
#include "core/json/json.h"
#include "project_store/persistence/content_fingerprints.h"

#include <QString>

#include <optional>

namespace zelk {

struct StagedArea {
  // Relative to the package root, "/" separators.
  QString path;
  bool isDirectory = false;
  // Files only.
  QString sha256;
  // Folders only: relative path inside the staged folder to digest.
  FileDigestMap files;

  // {"path","kind", then "sha256" for a file or "files" for a folder}.
  Json toJson() const;
  // None for anything but that form, and for a path that is absolute or
  // climbs out of the package.
  static std::optional<StagedArea> fromJson(const Json& value);

  bool operator==(const StagedArea&) const = default;
};

}  // namespace zelk
