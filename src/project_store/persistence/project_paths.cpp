#include "project_store/persistence/project_paths.h"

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

ProjectPaths ProjectPaths::withRoot(QString rootDirectory) {
  ProjectPaths paths;
  paths.m_rootDirectory = std::move(rootDirectory);
  return paths;
}

QString ProjectPaths::defaultRoot() const {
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
  const std::vector<QString> candidates = {
      documents, support,
      temporary.isEmpty() ? QString() : paths::join(temporary, kProductFolder, kProjectsFolder)};
  QString lastFailure;
  for (const QString& candidate : candidates) {
    if (candidate.isEmpty()) continue;
    const QString root = paths::join(candidate, kProductFolder, kProjectsFolder);
    try {
      if (!fs::isDirectory(root)) fs::createDirectories(root);
      return root;
    } catch (const FileSystemException& error) {
      lastFailure = error.toString();
    }
  }
  throw StateError(QStringLiteral("Unable to create a writable project root: ") + lastFailure);
}

QCoro::Task<QString> ProjectPaths::root() const {
  if (m_rootDirectory) {
    fs::createDirectories(*m_rootDirectory);
    co_return *m_rootDirectory;
  }
  if (m_store) {
    const CustomStorageLocationState state = co_await m_store->load();
    if (state.activeLocation && state.status == StorageLocationStatus::healthy) {
      fs::createDirectories(*state.activeLocation);
      co_return *state.activeLocation;
    }
  }
  co_return defaultRoot();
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
