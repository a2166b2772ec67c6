#pragma once
// The state of a project store as a user meets it after the next start, in
// a form that compares: one text per key. Keys are paths below the work
// folder ("dir/" for a folder) and "@<step>" for what the next start
// reported. Databases appear as their schema and rows, backups as what they
// can restore, and names that differ from run to run (random ids, the work
// folder) in a fixed form.
//
// Left out, because the store keeps them on purpose or a later run clears
// them: the registry's audit log (a record for people), `*.bak` files (the
// previous version of a state file), the temporary files of the registry
// and of the restore journal (the next write replaces them; nothing reads
// them), stale session locks archived under `recovery/stale-session-*`,
// the draft journal's own files (its entries and the newer texts landed
// beside them, whose reading the next start reports as "@drafts"), a
// move's write probe in its destination folder (the next move there
// replaces and removes it) and a database's rollback journal that SQLite
// will not play back (its header never written).
#include "next_start.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace zelk::testing {

using StoreState = std::map<QString, QString>;

struct StoreNames {
  QString work;
  // Project ids the fixture made, shown as "{p1}", "{p2}", ...; any other
  // UUID becomes "{uuid}".
  QStringList projectIds;

  QString normalize(QString text) const;
};

StoreState captureStoreState(const StoreNames& names, const NextStartReport& report);

struct StateDifference {
  QString key;
  QString found;     // "(none)" when missing
  QString expected;  // "(none)" when missing
};

// Keys matching `optional` may be missing on either side; when both have
// them they must agree.
std::vector<StateDifference> compareStates(const StoreState& found, const StoreState& expected,
                                           const QRegularExpression& optional);

// A few lines that show a difference; long values show only the lines that
// differ.
QString describeDifference(const StateDifference& difference);

}  // namespace zelk::testing
