#include "project_store/project_package/project_manifest_writer.h"

#include "core/platform/file_system.h"
#include "project_store/project_package/project_manifest.h"

namespace zelk {

void ProjectManifestWriter::write(const ProjectManifest& manifest) const {
  const QString file = m_package.manifestFile();
  const QString temporary = file + QStringLiteral(".tmp");
  const QString backup = file + QStringLiteral(".bak");
  fs::createDirectories(m_package.manifestDirectory());
  fs::writeFileSynced(temporary, manifest.toJsonText().toUtf8());
  if (fs::exists(file)) {
    if (fs::exists(backup)) fs::removeFile(backup);
    fs::copyRecursive(file, backup);
  }
  fs::renamePath(temporary, file);
}

}  // namespace zelk
