#pragma once
// Moves a project's package folder into another folder, keeping its name.
// On one volume the move is a rename. Across volumes the package is copied
// to a staging folder beside the target, verified file by file, published by
// one rename, and only then is the source deleted. A marker written into the
// package first lets the next registry load finish or undo a move cut short.
#include <QString>

#include <cstdint>
#include <qcoro/qcorotask.h>

namespace zelk {

class Clock;
class DriveSpaceReader;
class MoveFileOperations;

class ProjectMoveService {
 public:
  static inline const QString kStagingSuffix = QStringLiteral(".xvol-staging");
  static inline const QString kProbeFileName = QStringLiteral(".zt_move_write_probe");

  // All three must outlive the service.
  ProjectMoveService(const DriveSpaceReader& spaceReader, const Clock& clock,
                     const MoveFileOperations& operations);
  // The platform's reader, clock and file operations.
  static const ProjectMoveService& standard();

  // Moves `source` into `destination` and returns the new folder. Does not
  // touch the registry. File-system errors reach the caller; a move that
  // fails before its copy is published leaves the package at its source
  // without a marker.
  QCoro::Task<QString> movePackage(QString destination, QString source) const;

 private:
  QCoro::Task<QString> copyMove(QString target, QString marker, QString source) const;
  QCoro::Task<void> preflight(QString target, QString source) const;

  const DriveSpaceReader* m_spaceReader;
  const Clock* m_clock;
  const MoveFileOperations* m_operations;
};

}  // namespace zelk
