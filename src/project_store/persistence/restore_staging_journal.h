#pragma once
// `recovery/restore-staging.json`: what a restore has staged beside the live
// entities, with fingerprints of the staged content. Once it is written, a
// crash rolls forward every area whose staged copy is still complete.
//
// The operations are plain file work; trees are hashed, so callers run them
// on a worker (the restore and the crash recovery do).
#include "project_store/persistence/staged_area.h"
#include "project_store/project_package/project_package.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace zelk {

class Clock;

class RestoreStagingJournal {
 public:
  static constexpr int kVersion = 1;

  // Fingerprints each staged entity (area name to absolute path; areas
  // outside the four are ignored) and writes the journal through a `.tmp`
  // file. An entity that is neither a file nor a folder raises
  // ArgumentError. `emergencyBackup`, a folder inside the package, is what a
  // rollback restores the project from; one outside is not recorded.
  static RestoreStagingJournal create(const ProjectPackage& package, const std::map<QString, QString>& staged,
                                      const Clock& clock, const std::optional<QString>& emergencyBackup = {});
  // None when the journal is missing, unreadable or malformed, when an
  // area's staged path is not that area's own `<live>.tmp`, or when a path
  // would lead out of the package.
  static std::optional<RestoreStagingJournal> load(const ProjectPackage& package);
  static QString journalPathFor(const ProjectPackage& package);

  // Rewrites the journal to say that the restore is being undone: from now
  // on recovery rolls the project back to the emergency backup instead of
  // placing what is staged.
  void recordRollback();

  // Deletes the journal file if it exists.
  void consume() const;
  QString journalFile() const { return journalPathFor(m_package); }

  // The journaled areas among the four, in their fixed order.
  QStringList journaledAreas() const;
  // Absolute path of an area's staged entity; ArgumentError when the area
  // is not in the journal.
  QString stagedPath(const QString& area) const;
  const StagedArea& stagedArea(const QString& area) const;
  // The staged entity is on disk and its content equals the fingerprints.
  bool stagedMatches(const QString& area) const;
  // Absolute path of the emergency backup, when one is recorded.
  std::optional<QString> emergencyBackup() const;
  bool isRollback() const { return m_rollback; }

  const ProjectPackage& package() const { return m_package; }

 private:
  RestoreStagingJournal(ProjectPackage package, std::map<QString, StagedArea> areas, QString createdAt,
                        std::optional<QString> emergencyBackup, bool rollback)
      : m_package(std::move(package)),
        m_areas(std::move(areas)),
        m_createdAt(std::move(createdAt)),
        m_emergencyBackup(std::move(emergencyBackup)),
        m_rollback(rollback) {}
  void write() const;

  ProjectPackage m_package;
  std::map<QString, StagedArea> m_areas;
  QString m_createdAt;
  // Relative to the package root, "/" separators.
  std::optional<QString> m_emergencyBackup;
  bool m_rollback = false;
};

}  // namespace zelk
