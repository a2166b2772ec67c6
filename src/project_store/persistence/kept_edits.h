#pragma once
// Edits no save took when the app had to end at once (a termination signal
// whose close did not end in time): written where the next start offers
// them. A scene's draft goes into the project's draft journal, as autosave
// would have put it; every edit also goes, with its text, into a record in
// the app's own folder, which takes it when the project's disk is full. The
// next start tells the user of each record; the next open of its project
// takes the record back: drafts into the journal (or, when the journal
// refuses them, held by the session like any other edit). Every other edit
// (a poster's text, a character's notes) waits for its place
// (KeptEditsWaiting) and stays in the record until it is stored or dropped,
// so a kill meanwhile loses nothing.
#include "core/time/date_time.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace zelk {

class ProjectSession;

struct KeptEdit {
  // Named as the session names held edits ("poster/<asset>/<field>").
  QString target;
  QString text;
  // What the target stored when the edit was made, where known: the edit
  // is stored at once only while the target still holds it.
  std::optional<QString> base;
  bool operator==(const KeptEdit&) const = default;
};

struct KeptEditsRecord {
  QString projectId;
  QString projectName;
  std::vector<KeptEdit> edits;
};

class KeptEdits {
 public:
  static inline const QString kSceneDraftPrefix = QStringLiteral("scene-draft/");
  // A record above this is left unread (and named in the log): texts typed
  // in editors never come near it, and reading one would hold up the start.
  static constexpr qint64 kMaxRecordBytes = 32 * 1024 * 1024;

  // Writes what the session's editors hold. Never throws: whatever can be
  // written is. An earlier record of the project not yet taken back keeps
  // its other targets.
  static void keep(const ProjectSession& session, const QString& folder, const DateTime& now);
  // The records in `folder`, by project name, read on a worker; unreadable
  // and oversized ones are left out.
  static QCoro::Task<std::vector<KeptEditsRecord>> list(QString folder);
  // Takes the open project's record back: drafts go into the journal (or
  // are held by the session); the other edits are returned and stay in the
  // record. The record goes once nothing is left in it. What a kill left in
  // the project's edit journal (ProjectSession::journalEdit) joins the
  // record first, and leaves the journal; without a folder for records it
  // is returned and stays in the journal.
  static QCoro::Task<std::vector<KeptEdit>> takeBack(std::shared_ptr<ProjectSession> session, QString folder,
                                                     DateTime now);
  // Removes the project's edit of `target` from its record (the record
  // with it when it was the last), once that edit is stored or dropped.
  static QCoro::Task<void> forget(QString folder, QString projectId, QString target, DateTime now);

  static QString recordFileOf(const QString& folder, const QString& projectId);
};

}  // namespace zelk
