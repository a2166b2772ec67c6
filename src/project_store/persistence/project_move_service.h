#pragma once
// Moves a project's package folder into another folder, keeping its name.
// On one volume the move is a rename. Across volumes the package is copied
// to a staging folder beside the target and flushed, verified file by file
// (names, sizes and SHA-256 of the contents), published by one rename, and
// only then is the source deleted. A marker written into the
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

  // Moves `source` into `destination` and returns the new folder; a package
  // already there is left as it is. Does not touch the registry. With a
  // `recordFile` (beside the registry), a copy of the marker is written
  // there before anything moves, so that the next registry load can finish
  // the move wherever the package went; the caller deletes it once the
  // registry names the new folder. File-system errors reach the caller; a
  // move that fails before its copy is published leaves the package at its
  // source without a marker or record.
  QCoro::Task<QString> movePackage(QString destination, QString source, QString recordFile = {}) const;

  const MoveFileOperations& operations() const { return *m_operations; }

 private:
  QCoro::Task<QString> copyMove(QString target, QString marker, QString source, QString recordFile) const;
  QCoro::Task<void> preflight(QString target, QString source) const;
  // Deletes a marker or record, ignoring file-system errors.
  void discard(const QString& file) const;

  const DriveSpaceReader* m_spaceReader;
  const Clock* m_clock;
  const MoveFileOperations* m_operations;
};

}  // namespace zelk
