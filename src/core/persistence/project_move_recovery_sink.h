#pragma once
// What one registry load learns from the move markers in the projects root:
// which packages recovery moved to their destination, whose markers must
// stay for now, and which markers and leftovers to clear once the registry
// knows the new places.
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace zelk {

class MoveFileOperations;

struct RolledMove {
  QString projectId;
  QString folder;  // the package's new folder

  bool operator==(const RolledMove&) const = default;
};

class ProjectMoveRecoverySink {
 public:
  // In the order moved.
  std::vector<RolledMove> rolled() const { return m_rolled; }
  const QSet<QString>& keptFolders() const { return m_kept; }
  const QStringList& travelledMarkers() const { return m_travelledMarkers; }
  const QStringList& leftoverSources() const { return m_leftoverSources; }

  void addRolled(RolledMove move) { m_rolled.push_back(std::move(move)); }
  void keep(const QString& canonicalFolder) { m_kept.insert(canonicalFolder); }
  void addTravelledMarker(const QString& file) { m_travelledMarkers.push_back(file); }
  // A source whose verified copy was already published at its destination.
  void addLeftoverSource(const QString& folder) { m_leftoverSources.push_back(folder); }

  // Deletes the travelled markers, ignoring file-system errors, and empties
  // the list.
  void consumeTravelledMarkers();
  // Deletes the leftover sources, ignoring file-system errors, and empties
  // the list. Only once the registry names their destinations.
  void consumeLeftoverSources(const MoveFileOperations& operations);

 private:
  std::vector<RolledMove> m_rolled;
  QSet<QString> m_kept;
  QStringList m_travelledMarkers;
  QStringList m_leftoverSources;
};

}  // namespace zelk
