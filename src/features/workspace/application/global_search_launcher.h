#pragma once
// Finds assets and factions of a project by name, over its open database.
// Ranking and cap run in SQL; a large project is read in slices of rows with
// a turn of the event loop between two, so a search never holds the UI
// thread for long, and a newer search on the same launcher stops an older
// one at its next slice.
#include "features/workspace/domain/global_search_hit.h"

#include <QList>
#include <QString>

#include <memory>
#include <qcoro/qcorotask.h>

namespace zelk {

class ProjectDatabase;

class GlobalSearchLauncher {
 public:
  static constexpr int kMaxHits = 20;
  static constexpr int kSliceRows = 4096;

  // `owner` keeps the database alive while a search runs (the session).
  explicit GlobalSearchLauncher(ProjectDatabase& database, std::shared_ptr<const void> owner = {});
  ~GlobalSearchLauncher();

  // At most kMaxHits, best first; equal scores by lower-cased name. A query
  // that is blank after trimming reads nothing. A search stopped by a newer
  // one or by cancel() gives no hits.
  QCoro::Task<QList<GlobalSearchHit>> search(QString query, QString projectId);
  void cancel();

  // The ranking statement over one slice of `assets` rows. Parameters:
  // ?1 project id, ?2 the lower-cased query, ?3 a JSON array of the type
  // names, ?4 and ?5 the slice's first and last rowid, ?6 whether the
  // project's factions are ranked with this slice.
  static QString rankingSql();
  // Type names the search accepts, as the JSON array of ?3.
  static QString assetTypeNamesJson();

  // What a running search shares with its launcher.
  struct Shared;

 private:
  std::shared_ptr<Shared> m_shared;
};

}  // namespace zelk
