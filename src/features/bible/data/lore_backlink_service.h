#pragma once
// Lore links across a project's scene beats: rewriting the links that target
// one name when an entity is renamed, and telling whether a name is already
// some link's target. The beats are read in rowid slices of one joined query
// on the UI thread's connection, with a turn of the event loop between two,
// so memory stays bounded and the UI keeps breathing; only beats whose text
// changes are written. Run inside a transaction held across waits (the
// command bus's), writes after a wait join it through enterHeldTransaction.
#include <QString>
#include <qcoro/qcorotask.h>

namespace zelk {

class ProjectDatabase;

class LoreBacklinkService {
 public:
  static constexpr int kSliceRows = 512;

  // The number of beats rewritten. Nothing is read or written when the
  // names are equal after trimming, and nothing is written for a new name
  // that cannot stand as a link target (blank, or holding "]]" or a line
  // break): it would no longer parse as that link.
  static QCoro::Task<int> retargetOccurrences(ProjectDatabase* database, QString projectId, QString oldName,
                                              QString newName);
  // Whether a beat of the project links to the name (targets compared
  // trimmed, case-sensitive); stops at the first.
  static QCoro::Task<bool> isLinkTarget(ProjectDatabase* database, QString projectId, QString name);
};

}  // namespace zelk
