/*
 * Walks a folder tree and turns each regular file into a report entry with its relative path, size
 * and category. The coroutine runs the blocking walk over the package root on a worker, while the
 * static walk keeps no state and takes any folder.
 */
#include "features/project_resilience/application/project_storage_analyzer.h"

#include "core/async/worker.h"
#include "core/errors.h"

#include <QFile>

#include <filesystem>

namespace zelk {

ProjectStorageAnalyzer::ProjectStorageAnalyzer(ProjectPackage package) : m_package(std::move(package)) {}

ProjectStorageReport ProjectStorageAnalyzer::analyzeNow() const { return analyzeFolder(m_package.root()); }

// Large packages hold a hundred thousand files: the walk takes each size from
// the directory entry rather than asking the file system once more per file.
ProjectStorageReport ProjectStorageAnalyzer::analyzeFolder(const QString& folder) {
  namespace fs = std::filesystem;
  ProjectStorageReport report;
  const fs::path root(QFile::encodeName(folder).toStdString());
  std::error_code error;
  // This overload reports through `error` instead of throwing, so a missing path or one that is
  // not a folder ends in an empty report.
  if (!fs::is_directory(root, error)) return report;
  const std::string rootText = root.generic_string();
  // Length of the prefix cut from each path: root "/p/a" gives 4 + 1 = 5, so "/p/a/assets/x.png"
  // becomes "assets/x.png". A root that already ends in a slash needs no extra character.
  const std::size_t skip = rootText.size() + (rootText.ends_with('/') ? 0 : 1);
  try {
    for (fs::recursive_directory_iterator it(root), end; it != end; ++it) {
      // Judged by the entry itself, not its target, so a link to a file is left out as well.
      if (it->symlink_status().type() != fs::file_type::regular) continue;
      const std::string path = it->path().generic_string();
      ProjectStorageFile file;
      file.relativePath = QFile::decodeName(QByteArray::fromStdString(path.substr(skip)));
      file.sizeBytes = static_cast<std::int64_t>(it->file_size());
      file.category = storageCategoryOf(file.relativePath);
      report.files.push_back(std::move(file));
    }
  } catch (const fs::filesystem_error& e) {
    throw FileSystemException::fromErrno(e.code().value(), QStringLiteral("list"),
                                         QFile::decodeName(QByteArray::fromStdString(e.path1().string())));
  }
  return report;
}

QCoro::Task<ProjectStorageReport> ProjectStorageAnalyzer::analyze() const {
  // The task carries its own copy of the analyzer, so the walk does not depend on this object
  // staying alive.
  auto work = [analyzer = *this] { return analyzer.analyzeNow(); };
  co_return co_await async::runOnWorker(std::move(work));
}

}  // namespace zelk
