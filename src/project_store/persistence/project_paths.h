#pragma once
// Where the projects root, a project's package folder, the registry file and
// the storage-locations file lie. Nothing is cached: every call works the
// answer out again from the store and the file system, creating the root
// folder when it is missing.
#include <QString>

#include <memory>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>

namespace zelk {

class CustomStorageLocationStore;
class WellKnownFolders;

class ProjectPaths {
 public:
  static inline const QString kProductFolder = QStringLiteral("ZelkTalvenor");
  static inline const QString kProjectsFolder = QStringLiteral("Projects");
  static inline const QString kRegistryFileName = QStringLiteral("projects.json");

  // The app-wide form: a healthy custom location of `store` is the root,
  // else the default chain over `folders`. `folders` must outlive this.
  explicit ProjectPaths(const WellKnownFolders& folders, std::shared_ptr<CustomStorageLocationStore> store = {});
  // An open project's form: the root is fixed to `rootDirectory`.
  static ProjectPaths withRoot(QString rootDirectory);

  QCoro::Task<QString> root() const;
  // `<root>/<id>.zelkproject`, not created. An id holding a separator
  // fails with a PathEscapeException.
  QCoro::Task<QString> project(QString id) const;
  // "projects.json" inside an explicit root, else beside the root.
  QCoro::Task<QString> registry() const;
  // "storage_locations.json" in a healthy active custom location, else
  // inside an explicit root, else beside the root.
  QCoro::Task<QString> rootDirectoryFile() const;

  const std::optional<QString>& rootDirectory() const { return m_rootDirectory; }
  const std::shared_ptr<CustomStorageLocationStore>& store() const { return m_store; }

 private:
  ProjectPaths() = default;
  // Where the default root may lie, in the order tried.
  std::vector<QString> defaultRootCandidates() const;

  const WellKnownFolders* m_folders = nullptr;
  std::optional<QString> m_rootDirectory;
  std::shared_ptr<CustomStorageLocationStore> m_store;
};

}  // namespace zelk
