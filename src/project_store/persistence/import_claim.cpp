/*
 * Reads a small JSON claim tying a project id to a stash path, and tracks in process memory which
 * project ids are active. Loading a claim does not mark its project active; callers do that
 * separately, and releasing undoes both the mark and the file.
 */
#include "project_store/persistence/import_claim.h"

#include "core/errors.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"

#include <QFileInfo>
#include <QSet>

#include <nlohmann/json.hpp>

namespace zelk {

namespace {

QSet<QString>& activeProjectIds() {
  static QSet<QString> ids;
  return ids;
}

}  // namespace

std::optional<ImportClaim> ImportClaim::load(const QString& file) {
  Json json;
  try {
    if (!fs::exists(file)) return std::nullopt;
    json = parseJson(fs::readFile(file));
  } catch (const ZelkException&) {
    return std::nullopt;
  }
  if (!json.is_object()) return std::nullopt;
  const auto projectId = json.find("projectId");
  const auto stashPath = json.find("stashPath");
  // Both keys must be present as strings, but an empty string passes; an empty stash path is
  // handled in stashStillExists.
  if (projectId == json.end() || !projectId->is_string() || stashPath == json.end() || !stashPath->is_string()) {
    return std::nullopt;
  }
  return ImportClaim(file, toQString(projectId->get<std::string>()), toQString(stashPath->get<std::string>()));
}

void ImportClaim::markActive(const QString& projectId) { activeProjectIds().insert(projectId); }

void ImportClaim::clearActive(const QString& projectId) { activeProjectIds().remove(projectId); }

bool ImportClaim::isActive(const QString& projectId) { return activeProjectIds().contains(projectId); }

void ImportClaim::release() const {
  // Cleared first, so the id stops being active even when the deletion below fails and leaves a
  // file that load can still read.
  clearActive(m_projectId);
  try {
    if (fs::exists(m_file)) fs::removeFile(m_file);
  } catch (const FileSystemException&) {
  }
}

bool ImportClaim::stashStillExists() const { return !m_stashPath.isEmpty() && QFileInfo::exists(m_stashPath); }

}  // namespace zelk
