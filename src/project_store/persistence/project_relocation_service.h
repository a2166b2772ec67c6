#pragma once
// Moves a registered project's package folder and points its registry entry
// to the new place. The registry is not locked during the move: the lookup
// and the update are two separate registry operations. A record of the move
// beside the registry, written before anything moves, lets the next
// registry load finish a move that a crash cut short, wherever the package
// went.
#include <QString>

#include <qcoro/qcorotask.h>

namespace zelk {

class ProjectMoveService;
class ProjectRegistryService;

class ProjectRelocationService {
 public:
  // Both must outlive the service.
  explicit ProjectRelocationService(ProjectRegistryService& registry,
                                    const ProjectMoveService& mover = standardMover());

  // Returns the new package folder. An id the registry does not know fails
  // with a StateError; the move's file-system errors reach the caller.
  QCoro::Task<QString> relocateProject(QString destination, QString projectId);

 private:
  static const ProjectMoveService& standardMover();

  ProjectRegistryService* m_registry;
  const ProjectMoveService* m_mover;
};

}  // namespace zelk
