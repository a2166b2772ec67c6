#include "core/platform/atomic_file.h"

#include "core/platform/file_system.h"
#include "core/platform/paths.h"

namespace zelk::fs {

void replaceFileAtomically(const QString& file, const QByteArray& bytes) {
  const QString temporary = file + QStringLiteral(".tmp");
  try {
    writeFileSynced(temporary, bytes);
    renamePath(temporary, file);
  } catch (...) {
    try {
      if (exists(temporary)) removeFile(temporary);
    } catch (const FileSystemException&) {
      // The write's own failure is the one to report.
    }
    throw;
  }
  syncDirectory(paths::dirName(file));
}

}  // namespace zelk::fs
