#pragma once
// Where a novel workspace keeps its files inside the open project's
// package, refusing identifiers that could lead out of it. Nothing is
// created or checked on disk.
#include "project_store/project_package/project_package.h"

namespace zelk {

class WorkspaceFileNamespace {
 public:
  explicit WorkspaceFileNamespace(ProjectPackage package) : m_package(std::move(package)) {}

  // <package>/workspaces/novels
  QString novelRoot() const;
  // Throws the ArgumentError "Invalid argument (novelWorkspaceId): must be a
  // safe workspace identifier" before any path is joined.
  QString novelDirectory(const QString& novelWorkspaceId) const;

  // 1 to 128 ASCII letters, digits, "_" or "-", starting with a letter or a
  // digit.
  static bool isValidWorkspaceIdentifier(const QString& identifier);

 private:
  ProjectPackage m_package;
};

}  // namespace zelk
