/*
 * Works out where the projects root lies and derives the project, registry and storage-location
 * paths from it. A fixed root wins, then a healthy active custom location, then the first usable
 * default folder. project() and registry() go through root(), so asking for a path can create the
 * root folder as a side effect. Folders are made on a worker, and the answer may change between
 * calls when the store or the disk changes.
 */
#include "project_store/persistence/project_paths.h"

#include "core/async/worker.h"
#include "core/errors.h"
#include "core/platform/file_system.h"
#include "core/platform/paths.h"
#include "core/platform/well_known_folders.h"
#include "project_store/persistence/custom_storage_location_store.h"
#include "project_store/project_package/project_package.h"

#include <vector>

namespace zelk {

ProjectPaths::ProjectPaths(const WellKnownFolders& folders, std::shared_ptr<CustomStorageLocationStore> store)
    : m_folders(&folders), m_store(std::move(store)) {}

// The folders pointer and the store stay null here, so root() settles at its first branch and
// never reaches the default chain.
ProjectPaths ProjectPaths::withRoot(QString rootDirectory) {
  ProjectPaths paths;
  paths.m_rootDirectory = std::move(rootDirectory);
  return paths;
}

std::vector<QString> ProjectPaths::defaultRootCandidates() const {
  QString documents;
  QString support;
  QString temporary;
  if (m_folders != nullptr) {
    // The platform may fail to name a folder; that folder is then skipped.
    try {
      documents = m_folders->documents();
    } catch (const std::exception&) {
    }
    try {
      support = m_folders->applicationSupport();
    } catch (const std::exception&) {
    }
    temporary = m_folders->temporary();
  }
  std::vector<QString> roots;
  for (const QString& candidate :
       {documents, support, temporary.isEmpty() ? QString() : paths::join(temporary, kProductFolder, kProjectsFolder)}) {
    if (!candidate.isEmpty()) roots.push_back(paths::join(candidate, kProductFolder, kProjectsFolder));
  }
  return roots;
}

namespace {

// The first of `roots` that is a folder or can be made one.
QString firstUsableRoot(const std::vector<QString>& roots) {
  // Only the newest failure is kept, so the final error gives the last candidate's reason.
  QString lastFailure;
  for (const QString& root : roots) {
    try {
      // An existing folder is taken without a trial write; a failed creation moves on to the next
      // candidate.
      if (!fs::isDirectory(root)) fs::createDirectories(root);
      return root;
    } catch (const FileSystemException& error) {
      lastFailure = error.toString();
    }
  }
  throw StateError(QStringLiteral("Unable to create a writable project root: ") + lastFailure);
}

// Making a folder flushes its name: on a worker, and only when it is missing.
QCoro::Task<void> makeFolder(QString folder) {
  if (fs::isDirectory(folder)) co_return;
  auto make = [folder] { fs::createDirectories(folder); };
  co_await async::runOnWorker(std::move(make));
}

}  // namespace

QCoro::Task<QString> ProjectPaths::root() const {
  if (m_rootDirectory) {
    co_await makeFolder(*m_rootDirectory);
    co_return *m_rootDirectory;
  }
  if (m_store) {
    const CustomStorageLocationState state = co_await m_store->load();
    // An active location that is not healthy is passed over without an error, and the default
    // chain answers.
    if (state.activeLocation && state.status == StorageLocationStatus::healthy) {
      co_await makeFolder(*state.activeLocation);
      co_return *state.activeLocation;
    }
  }
  std::vector<QString> roots = defaultRootCandidates();
  // An existing first candidate answers without a worker; otherwise the candidates are tried in
  // order.
  if (!roots.empty() && fs::isDirectory(roots.front())) co_return roots.front();
  auto find = [roots = std::move(roots)] { return firstUsableRoot(roots); };
  co_return co_await async::runOnWorker(std::move(find));
}

QCoro::Task<QString> ProjectPaths::project(QString id) const {
  // Ids arrive from routes and stored rows; one must not name a folder
  // outside the root.
  if (id.isEmpty() || id.contains(QLatin1Char('/')) || id.contains(QLatin1Char('\\'))) {
    throw PathEscapeException(QStringLiteral("Project id is not a folder name: ") + id);
  }
  const QString folder = co_await root();
  co_return paths::join(folder, id + ProjectPackage::kSuffix);
}

QCoro::Task<QString> ProjectPaths::registry() const {
  const QString folder = co_await root();
  // With a default root of /data/ZelkTalvenor/Projects the registry is
  // /data/ZelkTalvenor/projects.json; with that same folder as the fixed root it lies inside it.
  co_return paths::join(m_rootDirectory ? folder : paths::dirName(folder), kRegistryFileName);
}

QCoro::Task<QString> ProjectPaths::rootDirectoryFile() const {
  if (m_store) {
    const CustomStorageLocationState state = co_await m_store->load();
    if (state.activeLocation && state.status == StorageLocationStatus::healthy) {
      co_return paths::join(*state.activeLocation, CustomStorageLocationStore::kFileName);
    }
  }
  const QString folder = co_await root();
  co_return paths::join(m_rootDirectory ? folder : paths::dirName(folder), CustomStorageLocationStore::kFileName);
}

}  // namespace zelk
