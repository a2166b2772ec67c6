/*
 * Saves a manifest by writing the new text to `.tmp`, copying the current file to `.bak` and
 * renaming the new text into place.
 */
#include "project_store/project_package/project_manifest_writer.h"

#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "project_store/project_package/project_manifest.h"

namespace zelk {

void ProjectManifestWriter::write(const ProjectManifest& manifest) const {
  const QString file = m_package.manifestFile();
  const QString temporary = file + QStringLiteral(".tmp");
  const QString backup = file + QStringLiteral(".bak");
  const QString& root = m_package.root();
  fs::createFoldersInside(root, m_package.manifestDirectory());
  fs::writeTemporaryFileInside(root, temporary, manifest.toJsonText().toUtf8());
  if (fs::exists(file)) {
    // The new text is complete in `.tmp` by now, and `file` stays untouched through the removal
    // and the copy, so a failure here costs at most the backup.
    fs::removeFileInside(root, backup);
    fs::copyFileInside(root, file, backup);
  }
  fs::renameInside(root, temporary, file);
  // Saved is said once the new name is on the disk.
  fs::syncDirectory(m_package.manifestDirectory());
}

}  // namespace zelk
