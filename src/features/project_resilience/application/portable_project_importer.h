#pragma once
// Unpacks a portable archive as a new project `<projects folder>/<new
// id>.zelkproject`: checksum and secret checks first, then only the payload
// areas (`manifest/`, `database/`, `assets/`, `workspaces/`) are extracted,
// the manifest is rewritten with the new id and the name plus " (Copy)",
// and the database's project ids are rewritten in one transaction. A failure
// after the folder was created deletes it.
#include "project_store/project_package/project_package.h"

#include <QString>

#include <cstdint>
#include <qcoro/qcorotask.h>

namespace zelk {

// Caps on what one archive may unpack to, checked against the central
// directory before anything is written and again while writing.
struct PortableImportLimits {
  std::int64_t maxTotalBytes = std::int64_t{64} * 1024 * 1024 * 1024;
  int maxEntries = 500000;
};

class PortableProjectImporter {
 public:
  explicit PortableProjectImporter(PortableImportLimits limits = {});

  // Format errors: "Invalid zelkproject archive", "Archive checksum
  // mismatch", "Archive contains a secret file: <name>", "Archive path
  // escapes package" (also for a link entry), "Archive is too large to
  // import", "Archive holds too many entries to import". A database newer
  // than this application fails with SchemaVersionTooNewException.
  //
  // The new package holds the import marker, locked, from its first write
  // until finishImport(): a registry load takes away a package whose marker
  // is left unlocked, as a killed import leaves it.
  QCoro::Task<ProjectPackage> importArchive(QString archiveFile, QString projectsFolder) const;
  // Just before the registry is asked to name the whole package: the import
  // marker gives way to a creation marker (the new manifest), flushed
  // first. A kill from here on leaves a package the next registry load
  // admits rather than takes away, even one that fell back to an older
  // list; the import marker never outlives the registration.
  // Its flushes run on a worker.
  static QCoro::Task<void> awaitRegistration(ProjectPackage package);
  // Once the registry names the package, or it was deleted: removes the
  // markers and lets go of the lock. Throws FileSystemException when a
  // marker stays (the lock is let go all the same).
  static void finishImport(const ProjectPackage& package);
  // Removes a package the registry does not name, on a worker, its import
  // marker held again and taken last.
  static QCoro::Task<void> discard(ProjectPackage package);

  // Drops every trigger and view of the database, then sets `project_id`
  // from `oldId` to `newId` in every table that has that column, all in one
  // transaction; opening migrates an older database.
  static QCoro::Task<void> rewriteDatabaseProjectId(ProjectPackage package, QString oldId, QString newId);

  const PortableImportLimits& limits() const { return m_limits; }

 private:
  static void rewriteProjectIdOnWorker(const ProjectPackage& package, const QString& oldId, const QString& newId);

  PortableImportLimits m_limits;
};

}  // namespace zelk
