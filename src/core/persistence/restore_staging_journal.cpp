/*
 * Records which staged copies belong to a restore, together with their digests, so that recovery
 * can tell a complete copy from a damaged one. Creating the journal fingerprints the staged
 * entities and then publishes the JSON file by a rename; loading turns it back into areas or gives
 * none. Callers walk the journaled areas, check each against its digest and consume the journal
 * once they are done.
 */
#include "core/persistence/restore_staging_journal.h"

#include "core/errors.h"
#include "core/persistence/restore_areas.h"
#include "core/platform/file_system.h"
#include "core/platform/paths.h"
#include "core/time/clock.h"

#include <QFile>

#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace zelk {

namespace {

// lstat does not follow links, so a symbolic link counts as neither a file nor a folder here or in
// the check below.
bool isRegularFile(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isRealDirectory(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

QString RestoreStagingJournal::journalPathFor(const ProjectPackage& package) {
  return package.recoveryDirectory() + QStringLiteral("/restore-staging.json");
}

// The staged copies must be complete before this call, since their present content becomes the
// reference for later checks. Areas absent from the map are skipped, and names outside the known
// areas are ignored.
RestoreStagingJournal RestoreStagingJournal::create(const ProjectPackage& package,
                                                    const std::map<QString, QString>& staged, const Clock& clock) {
  std::map<QString, StagedArea> areas;
  for (const QString& name : kRestoreAreas) {
    const auto entity = staged.find(name);
    if (entity == staged.end()) continue;
    StagedArea area;
    // Stored relative to the package so the journal stays valid if the package moves: for root /p,
    // the staged copy /p/assets.tmp becomes assets.tmp.
    area.path = paths::relative(entity->second, package.root()).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (isRealDirectory(entity->second)) {
      area.isDirectory = true;
      area.files = directoryFingerprints(entity->second);
    } else if (isRegularFile(entity->second)) {
      area.sha256 = fileDigest(entity->second);
    } else {
      throw ArgumentError(QStringLiteral("staged[%1]: must be an existing File or Directory").arg(name));
    }
    areas.emplace(name, std::move(area));
  }

  Json json = Json::object();
  json["version"] = kVersion;
  json["projectId"] = toStd(package.projectId());
  json["createdAt"] = toStd(clock.nowUtc().toIso8601String());
  Json entries = Json::object();
  for (const QString& name : kRestoreAreas) {
    const auto area = areas.find(name);
    if (area != areas.end()) entries[toStd(name)] = area->second.toJson();
  }
  json["areas"] = std::move(entries);

  fs::createDirectories(package.recoveryDirectory());
  const QString file = journalPathFor(package);
  // Written and synced under another name first, so a crash during the write cannot leave a
  // half-written journal under the real name.
  const QString temporary = file + QStringLiteral(".tmp");
  fs::writeFileSynced(temporary, QByteArray::fromStdString(toCompactJson(json)));
  // rename() replaces an existing journal in one step.
  fs::renamePath(temporary, file);
  // Syncing the folder makes the rename itself last through a power loss; syncing the file covers
  // only its content.
  fs::syncDirectory(package.recoveryDirectory());
  return RestoreStagingJournal(package, std::move(areas));
}

// One unusable entry rejects the whole journal rather than just that area. The caller gets none
// both for a missing file and for an unusable one.
std::optional<RestoreStagingJournal> RestoreStagingJournal::load(const ProjectPackage& package) {
  const QString file = journalPathFor(package);
  if (!fs::exists(file)) return std::nullopt;
  Json json;
  try {
    json = parseJson(fs::readFile(file));
  } catch (const ZelkException&) {
    return std::nullopt;
  }
  if (!json.is_object()) return std::nullopt;
  const auto entries = json.find("areas");
  if (entries == json.end() || !entries->is_object()) return std::nullopt;
  std::map<QString, StagedArea> areas;
  for (const auto& [name, value] : entries->items()) {
    std::optional<StagedArea> area = StagedArea::fromJson(value);
    if (!area) return std::nullopt;
    // A path through a link that leaves the package is as unusable as "..".
    try {
      package.resolve(area->path);
    } catch (const PathEscapeException&) {
      return std::nullopt;
    }
    areas.emplace(toQString(name), std::move(*area));
  }
  return RestoreStagingJournal(package, std::move(areas));
}

void RestoreStagingJournal::consume() const {
  const QString file = journalFile();
  if (fs::exists(file)) fs::removeFile(file);
}

// Follows the fixed restore order, not the map's alphabetical one, which would put assets before
// manifest. Names in the file that are not known areas are left out.
QStringList RestoreStagingJournal::journaledAreas() const {
  QStringList names;
  for (const QString& name : kRestoreAreas) {
    if (m_areas.count(name) > 0) names.push_back(name);
  }
  return names;
}

const StagedArea& RestoreStagingJournal::stagedArea(const QString& area) const {
  const auto found = m_areas.find(area);
  if (found == m_areas.end()) throw ArgumentError(QStringLiteral("area: not journaled: ") + area);
  return found->second;
}

// Resolved again on each call, so the path is checked against the package as it is on disk now. An
// area that is not journaled raises ArgumentError.
QString RestoreStagingJournal::stagedPath(const QString& area) const {
  return m_package.resolve(stagedArea(area).path);
}

// False for a missing copy, a changed kind or different content. A copy already renamed into its
// live place no longer exists at the staged path, so a repeated recovery does not place it twice.
bool RestoreStagingJournal::stagedMatches(const QString& area) const {
  const auto found = m_areas.find(area);
  if (found == m_areas.end()) return false;
  const StagedArea& staged = found->second;
  const QString path = stagedPath(area);
  if (staged.isDirectory) {
    if (!isRealDirectory(path)) return false;
    // Compares the complete fingerprint sets, so a single differing entry fails the whole folder.
    return directoryFingerprints(path) == staged.files;
  }
  if (!isRegularFile(path)) return false;
  return fileDigest(path) == staged.sha256;
}

}  // namespace zelk
