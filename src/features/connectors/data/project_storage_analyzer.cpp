/*
 * Walks a package folder recursively and records each regular file with its size, its
 * root-relative path and the category derived from that path.
 */
#include "features/connectors/data/project_storage_analyzer.h"

#include "core/errors.h"

#include <QFile>

#include <filesystem>

namespace zelk {

ProjectStorageReport ProjectStorageAnalyzer::analyze() const {
  namespace fs = std::filesystem;
  ProjectStorageReport report;
  const fs::path root(QFile::encodeName(m_root).toStdString());
  std::error_code error;
  // The overload taking an error code does not throw, so a root that is missing, is a file or
  // cannot be queried ends in the empty report.
  if (!fs::is_directory(root, error)) return report;
  const std::string rootText = root.generic_string();
  // Length of the root plus its separator: for "/a/p" it is 5, so "/a/p/cache/x" becomes
  // "cache/x". A root already ending in "/" needs no extra character.
  const std::size_t skip = rootText.size() + (rootText.ends_with('/') ? 0 : 1);
  try {
    for (fs::recursive_directory_iterator it(root), end; it != end; ++it) {
      // `symlink_status` looks at the entry itself, so a link to a file is skipped instead of
      // being counted with its target's size.
      if (it->symlink_status().type() != fs::file_type::regular) continue;
      const std::string path = it->path().generic_string();
      ProjectStorageFile file;
      file.relativePath = QFile::decodeName(QByteArray::fromStdString(path.substr(skip)));
      file.sizeBytes = static_cast<std::int64_t>(it->file_size());
      file.category = projectStorageCategoryOf(file.relativePath);
      report.files.append(std::move(file));
    }
  } catch (const fs::filesystem_error& e) {
    throw FileSystemException::fromErrno(e.code().value(), QStringLiteral("list"),
                                         QFile::decodeName(QByteArray::fromStdString(e.path1().string())));
  }
  return report;
}

}  // namespace zelk
