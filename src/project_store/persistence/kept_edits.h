#pragma once
// Edits no save took when the app had to end at once (a termination signal
// whose close did not end in time): written where the next start offers
// them. A scene's draft goes into the project's draft journal, as autosave
// would have put it; every edit also goes, with its text, into a record in
// the app's own folder, which takes it when the project's disk is full. The
// next start tells the user of each record; the next open of its project
// takes the record back: drafts into the journal. Every other edit (a
// poster's text, a character's notes, a draft the journal refuses) waits
// for its place (KeptEditsWaiting) and stays in the record until it is
// stored or dropped, so a kill meanwhile loses nothing. A record holds its
// edits in the order they were kept; two of one target both stay.
#include "core/time/date_time.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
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
  // The text a kept edit replaced when the user chose it: held until the
  // user drops it, and never stored without being asked.
  bool replaced = false;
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
  // its edits, a newer text of the same target goes after them.
  static void keep(const ProjectSession& session, const QString& folder, const DateTime& now);
  // The records in `folder`, by project name, read on a worker; unreadable
  // and oversized ones are left out.
  static QCoro::Task<std::vector<KeptEditsRecord>> list(QString folder);
  // Takes the open project's record back: drafts go into the journal; the
  // other edits (and drafts the journal refuses) are returned and stay in
  // the record. A record filed under another name that names this project
  // is taken into the project's own. The record goes once nothing is left.
  // What a kill left in the project's edit journal (ProjectSession::journalEdit)
  // joins the record first, and leaves the journal; without a folder for
  // records it is returned and stays in the journal.
  static QCoro::Task<std::vector<KeptEdit>> takeBack(std::shared_ptr<ProjectSession> session, QString folder,
                                                     DateTime now);
  // Removes the project's first edit equal to `edit` from its record (the
  // record with it when it was the last), once that edit is stored or
  // dropped.
  static QCoro::Task<void> forget(QString folder, QString projectId, KeptEdit edit, DateTime now);
  // Adds `edit` at the end of the project's record, which it makes when
  // there is none. Raises when it cannot be written.
  static QCoro::Task<void> add(QString folder, QString projectId, QString projectName, KeptEdit edit, DateTime now);

  static QString recordFileOf(const QString& folder, const QString& projectId);

  // Tests hold a record's read between its bytes and their parse, on the
  // thread that reads it; an empty function ends that.
  static void setRecordReadPauseForTesting(std::function<void()> pause);
};

}  // namespace zelk
