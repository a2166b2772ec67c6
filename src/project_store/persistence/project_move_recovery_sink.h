#pragma once
// What one registry load learns from the move records beside the registry
// and the move markers in the projects root: which packages recovery moved
// to their destination, whose markers must stay for now, and what to clear
// once the registry knows the new places.
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace zelk {

class MoveFileOperations;

struct RolledMove {
  QString projectId;
  QString folder;  // the package's new folder

  bool operator==(const RolledMove&) const = default;
};

// The clearing up that ends one interrupted move, done in order. The proof
// of where the move got to (the markers, the record) goes last, and stays
// while a leftover before it could not be removed, so that a clearing up cut
// short is taken up again by the next load.
struct MoveCleanup {
  QString leftoverPackage;  // a source whose copy was published; its marker goes last
  QString leftoverTree;     // a staging copy that was never published
  QStringList files;        // markers and records, deleted in this order
  QString destination;      // kept with its marker when a leftover stays
};

class ProjectMoveRecoverySink {
 public:
  // In the order moved.
  std::vector<RolledMove> rolled() const { return m_rolled; }
  const QSet<QString>& keptFolders() const { return m_kept; }
  const std::vector<MoveCleanup>& cleanups() const { return m_cleanups; }
  // Projects whose move is recorded beside the registry: the marker scan of
  // the projects root leaves their folders to the record.
  bool isRecorded(const QString& projectId) const { return m_recorded.contains(projectId); }

  void addRolled(RolledMove move) { m_rolled.push_back(std::move(move)); }
  void keep(const QString& canonicalFolder) { m_kept.insert(canonicalFolder); }
  void addCleanup(MoveCleanup cleanup) { m_cleanups.push_back(std::move(cleanup)); }
  void addRecorded(const QString& projectId) { m_recorded.insert(projectId); }
  // A package renamed to its destination, its folders not flushed yet: the
  // rename is made in the load's turn, the flushes on a worker.
  void addRenamed(const QString& from, const QString& to) { m_renamed.emplace_back(from, to); }
  bool hasRenames() const { return !m_renamed.empty(); }

  // Flushes the folders of each rename, the reached one first, and empties
  // the list. Before the registry names the new places. May run on a
  // worker.
  void flushRenames(const MoveFileOperations& operations);

  // Runs the clean-ups, ignoring file-system errors, and empties the list.
  // Only once the registry names the new places. May run on a worker.
  void finish(const MoveFileOperations& operations);

 private:
  std::vector<RolledMove> m_rolled;
  QSet<QString> m_kept;
  std::vector<MoveCleanup> m_cleanups;
  QSet<QString> m_recorded;
  std::vector<std::pair<QString, QString>> m_renamed;
};

}  // namespace zelk
