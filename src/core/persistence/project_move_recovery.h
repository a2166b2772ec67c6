#pragma once
// Finishes project moves that a crash interrupted, from the markers found in
// the projects root, and admits moved packages the registry does not know.
// Runs inside the registry's load.
#include "core/domain/project_model.h"

#include <QString>

#include <optional>

namespace zelk {

class Clock;
class MoveFileOperations;
class ProjectMoveRecoverySink;

class ProjectMoveRecovery {
 public:
  // A package at its marker's source with nothing at the destination is
  // renamed there; one at its destination loses its marker; one whose
  // destination already holds the published copy of this very move is
  // rolled and its source left over for deletion; any other keeps its
  // marker. Errors other than a failed rename reach the caller.
  static void recoverInterruptedMovesInto(const QString& root, ProjectMoveRecoverySink& sink,
                                          const MoveFileOperations& operations);

  // A new registry entry for a moved package, or none when the folder is not
  // a readable package of that id.
  static std::optional<ProjectModel> admitMarkedMovePackage(const QString& folder, const QString& projectId,
                                                            const Clock& clock);

  static void consumeMoveMarkerQuietly(const QString& file);
};

}  // namespace zelk
