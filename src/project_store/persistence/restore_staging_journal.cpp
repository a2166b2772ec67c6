/*
 * Keeps the on-disk record of a restore in progress: the staged areas with their fingerprints, the
 * backup to go back to, and whether a rollback has begun. create() fingerprints the staged copies
 * and writes the record, so they must be complete by then. After an interruption load() reads it
 * back, stagedMatches() tells whether a copy is still as recorded, and consume() deletes the
 * record once it has been dealt with. Paths are stored relative to the package root and resolved
 * again at each use.
 */
#include "project_store/persistence/restore_staging_journal.h"

#include "core/errors.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"
#include "core/time/clock.h"
#include "project_store/persistence/disk_flush.h"
#include "project_store/persistence/restore_areas.h"

#include <QFile>

#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace zelk {

namespace {

// load() uses this to refuse an entry whose recorded kind does not fit its area.
bool isFolderArea(const QString& area) { return area == kRestoreAreas[2] || area == kRestoreAreas[3]; }

// Where a restore stages an area, relative to the package root. Nothing else
// is ever staged, so a journal naming another path is not ours to follow.
QString ownStagingPath(const ProjectPackage& package, const QString& area) {
  // The extra 1 drops the slash: with root `/p`, `/p/workspaces.tmp` loses three characters and
  // becomes `workspaces.tmp`.
  return restoreStagingPathOf(restoreLiveEntityFor(package, area)).mid(package.root().size() + 1);
}

}  // namespace

QString RestoreStagingJournal::journalPathFor(const ProjectPackage& package) {
  return package.recoveryDirectory() + QStringLiteral("/restore-staging.json");
}

RestoreStagingJournal RestoreStagingJournal::create(const ProjectPackage& package,
                                                    const std::map<QString, QString>& staged, const Clock& clock,
                                                    const std::optional<QString>& emergencyBackup) {
  std::map<QString, StagedArea> areas;
  // Goes through the known names, so a key in `staged` that is not a restore area is passed over
  // without an error.
  for (const QString& name : kRestoreAreas) {
    const auto entity = staged.find(name);
    if (entity == staged.end()) continue;
    StagedArea area;
    // Stored with "/" because load() compares this text exactly with ownStagingPath().
    area.path = paths::relative(entity->second, package.root()).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (fs::isRealDirectory(entity->second)) {
      area.isDirectory = true;
      area.files = directoryFingerprints(entity->second);
    } else if (fs::isRegularFile(entity->second)) {
      area.sha256 = fileDigest(entity->second);
    } else {
      // Raised before write() runs, so a bad argument leaves any journal already on disk as it
      // was.
      throw ArgumentError(QStringLiteral("staged[%1]: must be an existing File or Directory").arg(name));
    }
    areas.emplace(name, std::move(area));
  }
  std::optional<QString> emergency;
  // A backup outside the package is dropped without an error, and the journal then has no backup
  // to roll back to.
  if (emergencyBackup && paths::isWithin(package.root(), *emergencyBackup)) {
    emergency = paths::relative(*emergencyBackup, package.root()).replace(QLatin1Char('\\'), QLatin1Char('/'));
  }
  RestoreStagingJournal journal(package, std::move(areas), clock.nowUtc().toIso8601String(), std::move(emergency),
                                false);
  journal.write();
  return journal;
}

// The mark has to reach the disk before the first area is rolled back; otherwise a crash midway
// would make the next recovery go forward with the staged copies.
void RestoreStagingJournal::recordRollback() {
  m_rollback = true;
  write();
}

void RestoreStagingJournal::write() const {
  Json json = Json::object();
  json["version"] = kVersion;
  json["projectId"] = toStd(m_package.projectId());
  json["createdAt"] = toStd(m_createdAt);
  Json entries = Json::object();
  for (const QString& name : kRestoreAreas) {
    const auto area = m_areas.find(name);
    if (area != m_areas.end()) entries[toStd(name)] = area->second.toJson();
  }
  json["areas"] = std::move(entries);
  // These two keys are written only when set; load() reads their absence as no backup and no
  // rollback.
  if (m_emergencyBackup) json["emergencyBackup"] = toStd(*m_emergencyBackup);
  if (m_rollback) json["rollback"] = true;

  fs::createFoldersInside(m_package.root(), m_package.recoveryDirectory());
  const QString file = journalFile();
  const QString temporary = file + QStringLiteral(".tmp");
  fs::writeTemporaryFileInside(m_package.root(), temporary, QByteArray::fromStdString(toCompactJson(json)));
  // rename() replaces an existing journal in one step.
  fs::renameInside(m_package.root(), temporary, file);
  // The rename is a change to the folder, so the folder is flushed for the new name to survive a
  // power cut.
  flushFolder(m_package.recoveryDirectory());
}

// One unusable entry rejects the whole journal, since following the rest would restore only part
// of the package. The caller gets the same empty result as for a missing file, and
// RestoreCrashRecovery then clears the leftovers.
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
  for (const auto& [key, value] : entries->items()) {
    const QString name = toQString(key);
    if (!kRestoreAreas.contains(name)) return std::nullopt;
    std::optional<StagedArea> area = StagedArea::fromJson(value);
    // A `workspaces` entry, for example, must name exactly `workspaces.tmp` and be marked as a
    // directory.
    if (!area || area->path != ownStagingPath(package, name) || area->isDirectory != isFolderArea(name)) {
      return std::nullopt;
    }
    // A path through a link that leaves the package is as unusable as "..".
    try {
      package.resolve(area->path);
    } catch (const PathEscapeException&) {
      return std::nullopt;
    }
    areas.emplace(name, std::move(*area));
  }

  std::optional<QString> emergency;
  // The key may be absent, but a value that is not text, is empty or leads out of the package
  // rejects the journal instead of being ignored.
  if (const auto found = json.find("emergencyBackup"); found != json.end()) {
    if (!found->is_string()) return std::nullopt;
    emergency = toQString(found->get<std::string>());
    try {
      if (emergency->isEmpty()) return std::nullopt;
      package.resolve(*emergency);
    } catch (const PathEscapeException&) {
      return std::nullopt;
    }
  }
  bool rollback = false;
  if (const auto found = json.find("rollback"); found != json.end()) {
    if (!found->is_boolean()) return std::nullopt;
    rollback = found->get<bool>();
  }
  const auto createdAt = json.find("createdAt");
  // A missing or non-text time does not reject the journal; it is left empty, and recordRollback()
  // would write it back that way.
  QString created = createdAt != json.end() && createdAt->is_string() ? toQString(createdAt->get<std::string>())
                                                                       : QString();
  return RestoreStagingJournal(package, std::move(areas), std::move(created), std::move(emergency), rollback);
}

std::optional<QString> RestoreStagingJournal::emergencyBackup() const {
  if (!m_emergencyBackup) return std::nullopt;
  return m_package.resolve(*m_emergencyBackup);
}

void RestoreStagingJournal::consume() const {
  const QString file = journalFile();
  // Without the flush below, a power cut could bring the journal back and have a finished restore
  // processed again.
  if (!fs::removeFileInside(m_package.root(), file)) return;
  flushFolder(m_package.recoveryDirectory());
}

// Gives the order of kRestoreAreas. Walking the map would sort by name and put `assets` before
// `manifest`.
QStringList RestoreStagingJournal::journaledAreas() const {
  QStringList names;
  for (const QString& name : kRestoreAreas) {
    if (m_areas.count(name) > 0) names.push_back(name);
  }
  return names;
}

// The reference points into this journal's own map, so it must not outlive the journal.
const StagedArea& RestoreStagingJournal::stagedArea(const QString& area) const {
  const auto found = m_areas.find(area);
  if (found == m_areas.end()) throw ArgumentError(QStringLiteral("area: not journaled: ") + area);
  return found->second;
}

QString RestoreStagingJournal::stagedPath(const QString& area) const {
  return m_package.resolve(stagedArea(area).path);
}

// An area that is not journaled gives false here, where stagedArea() would raise. False also
// covers a staged copy that is gone, so the caller checks whether the path exists to tell an area
// already swapped in from a damaged copy.
bool RestoreStagingJournal::stagedMatches(const QString& area) const {
  const auto found = m_areas.find(area);
  if (found == m_areas.end()) return false;
  const StagedArea& staged = found->second;
  const QString path = stagedPath(area);
  if (staged.isDirectory) {
    if (!fs::isRealDirectory(path)) return false;
    return directoryFingerprints(path) == staged.files;
  }
  if (!fs::isRegularFile(path)) return false;
  return fileDigest(path) == staged.sha256;
}

}  // namespace zelk
