#pragma once
// Replaces `manifest/project.json` of an open package when the session is
// saved. The previous file is copied, not moved, to `.bak`, so a manifest is
// present at every moment of the replacement. Takes no lock.
#include "project_store/project_package/project_package.h"

namespace zelk {

class ProjectManifest;

class ProjectManifestWriter {
 public:
  explicit ProjectManifestWriter(ProjectPackage package) : m_package(std::move(package)) {}

  // Errors reach the caller unchanged; one before the final rename leaves
  // the previous manifest in place.
  void write(const ProjectManifest& manifest) const;

 private:
  ProjectPackage m_package;
};

}  // namespace zelk
