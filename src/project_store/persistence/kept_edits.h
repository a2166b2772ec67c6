#pragma once
// Edits no save took when the app had to end at once (a termination signal
// whose close did not end in time): written where the next start offers
// them. A scene's draft goes into the project's draft journal, as autosave
// would have put it; every edit also goes, with its text, into a record in
// the app's own folder, which takes it when the project's disk is full. The
// next start tells the user of each record; the next open of its project
// takes the record back: drafts into the journal (or, when the journal
// refuses them, held by the session like any other edit), the rest held by
// the session, where their editors find them.
#include "core/time/date_time.h"

#include <QString>

#include <utility>
#include <vector>

namespace zelk {

class ProjectSession;

struct KeptEditsRecord {
  QString projectId;
  QString projectName;
  // Target and text, targets named as the session names held edits.
  std::vector<std::pair<QString, QString>> edits;
};

class KeptEdits {
 public:
  static inline const QString kSceneDraftPrefix = QStringLiteral("scene-draft/");

  // Writes what the session's editors hold. Never throws: whatever can be
  // written is. An earlier record of the project not yet taken back keeps
  // its other targets.
  static void keep(const ProjectSession& session, const QString& folder, const DateTime& now);
  // The records in `folder`, by project name; unreadable ones are left out.
  static std::vector<KeptEditsRecord> list(const QString& folder);
  // Hands the open project's record back; the record goes once everything
  // in it has been handed over.
  static void takeBack(ProjectSession& session, const QString& folder, const DateTime& now);

  static QString recordFileOf(const QString& folder, const QString& projectId);
};

}  // namespace zelk
