#pragma once
// Finishes project moves that a crash interrupted, from the records beside
// the registry and the markers found in the projects root, and admits moved
// packages the registry does not know. Runs inside the registry's load.
#include "core/domain/project_model.h"

#include <QString>

#include <optional>

namespace zelk {

class Clock;
class MoveFileOperations;
class ProjectMoveRecoverySink;

class ProjectMoveRecovery {
 public:
  // Marks a move of `projectId` as running in this process while it lives:
  // a registry load leaves that project's markers and record alone.
  class ActiveMove {
   public:
    explicit ActiveMove(QString projectId);
    ~ActiveMove();
    ActiveMove(const ActiveMove&) = delete;
    ActiveMove& operator=(const ActiveMove&) = delete;

   private:
    QString m_projectId;
  };
  static bool isMoving(const QString& projectId);

  // The record of a move of `projectId`, beside the registry file: a copy of
  // the move's marker, written before anything moves and deleted once the
  // registry names the new folder.
  static QString recordFileOf(const QString& registryFile, const QString& projectId);

  // For each record beside `registryFile` whose move is not running here: a
  // destination holding the record's very marker is the moved package (its
  // source, what is left of it, is cleared up after the registry switched);
  // a source holding it with nothing at the destination is renamed there,
  // or, when that fails, the move is undone (staging copy, marker, record);
  // a record whose marker is found nowhere is dropped unless neither folder
  // can be reached. Errors other than a failed rename reach the caller.
  static void recoverRecordedMoves(const QString& registryFile, ProjectMoveRecoverySink& sink,
                                   const MoveFileOperations& operations);

  // A package at its marker's source with nothing at the destination is
  // renamed there; one at its destination loses its marker; one whose
  // destination already holds the published copy of this very move is
  // rolled and its source left over for deletion; any other keeps its
  // marker. Packages whose move runs here or is recorded are left alone.
  // Errors other than a failed rename reach the caller.
  static void recoverInterruptedMovesInto(const QString& root, ProjectMoveRecoverySink& sink,
                                          const MoveFileOperations& operations);

  // A new registry entry for a moved package, or none when the folder is not
  // a readable package of that id.
  static std::optional<ProjectModel> admitMarkedMovePackage(const QString& folder, const QString& projectId,
                                                            const Clock& clock);

  static void consumeMoveMarkerQuietly(const QString& file);
  static void consumeMoveMarkerQuietly(const QString& file, const MoveFileOperations& operations);
};

}  // namespace zelk
