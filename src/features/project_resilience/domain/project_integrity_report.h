/*
 * Carries two health flags, false until set, and three counts that start at zero.
 */
#pragma once

namespace zelk {

struct ProjectIntegrityReport {
  bool manifestValid = false;
  bool databaseHealthy = false;
  int missingFileCount = 0;
  int externalDependencyCount = 0;
  int orphanFileCount = 0;

  bool operator==(const ProjectIntegrityReport&) const = default;
};

}  // namespace zelk
