#pragma once
// An open project: the package, its manifest as read at open, the one
// database connection, the session lock, the mutation runtime with its
// command bus, the job queue and the workspace services. The session owns
// them from the end of the open until its close has finished; everyone
// else reads them and never closes or disposes them.
#include "core/async/completer.h"
#include "core/async/event_stream.h"
#include "core/errors.h"
#include "project_store/persistence/project_open_mode.h"
#include "project_store/persistence/project_session_lock.h"
#include "project_store/project_package/project_manifest.h"
#include "project_store/project_package/project_package.h"

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <qcoro/qcorotask.h>

namespace zelk {

class BackgroundJobQueue;
class Clock;
class DurableDraftJournal;
class ProjectDatabase;
class ProjectMutationRuntime;
class ProjectWorkspaceServices;

// A final save of an open editor failed during a close: the session stays
// open and the edit stays where its editor keeps it (the draft journal).
ZELK_DECLARE_EXCEPTION(UnsavedEditsError, StateError)

class ProjectSession final : public std::enable_shared_from_this<ProjectSession> {
 public:
  struct Parts {
    ProjectPackage package;
    ProjectManifest manifest;
    std::unique_ptr<ProjectDatabase> database{};
    ProjectOpenMode mode = ProjectOpenMode::readWrite;
    std::unique_ptr<ProjectSessionLock> sessionLock{};
    std::unique_ptr<ProjectMutationRuntime> mutationRuntime{};
    std::unique_ptr<BackgroundJobQueue> jobQueue{};
    // None when no workspace services are contributed.
    std::unique_ptr<ProjectWorkspaceServices> workspaceServices{};
    // Where the open put a log left beside the database that did not fit
    // it (sql::setAsideUnfittingLog).
    std::optional<QString> setAsideLog{};
  };

  static std::shared_ptr<ProjectSession> create(Parts parts, const Clock& clock);
  ~ProjectSession();
  ProjectSession(const ProjectSession&) = delete;
  ProjectSession& operator=(const ProjectSession&) = delete;

  const ProjectPackage& package() const { return m_parts.package; }
  const ProjectManifest& manifest() const { return m_parts.manifest; }
  ProjectOpenMode mode() const { return m_parts.mode; }
  ProjectDatabase& database() const { return *m_parts.database; }
  ProjectSessionLock& sessionLock() const { return *m_parts.sessionLock; }
  ProjectMutationRuntime& mutationRuntime() const { return *m_parts.mutationRuntime; }
  BackgroundJobQueue& jobQueue() const { return *m_parts.jobQueue; }
  ProjectWorkspaceServices* workspaceServices() const { return m_parts.workspaceServices.get(); }
  const std::optional<QString>& setAsideLog() const { return m_parts.setAsideLog; }

  // Checkpoints the database, rewrites the manifest with a new update time
  // (the session keeps the manifest it read) and marks the current revision
  // saved. A read-only session throws a StateError.
  QCoro::Task<void> save();

  // Clears the projection cache, disposes the runtime and the job queue,
  // closes the database and, for a read-write session, releases
  // `session.lock` and deletes `.project.lock`. Each step runs once; a failed
  // step does not stop the later ones, and the first error is raised at the
  // end. Callers during and after a successful close share one operation; a
  // failed close is forgotten, so the next call retries only what is left.
  QCoro::Task<void> close();

  // Called once, when the first close has run the editors' final saves and
  // the database is still open, so that views can write what they hold back.
  StreamSubscription onAboutToClose(std::function<void()> listener);

  // An editor's final save. Every close first runs each registered flush and
  // awaits it, while the database is open. A flush that fails stops the
  // close before anything is closed and raises UnsavedEditsError, unless the
  // user chose to keep such edits for recovery (keepUnsavedEditsOnClose).
  // `unsaved` tells whether the editor holds edits not yet in the database;
  // the editor calls unsavedEditsChanged() when that may have changed.
  using Flush = std::function<QCoro::Task<void>()>;
  StreamSubscription registerFlush(Flush flush, std::function<bool()> unsaved = {});
  bool hasUnsavedEdits() const;
  void unsavedEditsChanged();
  StreamSubscription onUnsavedEditsChanged(std::function<void()> listener);
  // The next closes go on when a final save fails; its edit stays in the
  // draft journal and is offered at the next open.
  void keepUnsavedEditsOnClose() { m_keepUnsavedEdits = true; }
  // Runs every registered flush and saves the held edits, as a close does
  // first, and leaves the session open. Whatever copies the project as it
  // is now (a backup, an export, the copy a restore keeps) awaits it first,
  // so the copy holds what the screens show. A failure raises as a close's
  // does, whatever keepUnsavedEditsOnClose said: a copy without the edit
  // would pass for one with it.
  QCoro::Task<void> flushEdits();

  // An edit whose editor went away while it could be neither saved nor
  // journaled: the session holds it, not the screen, so that it is not
  // lost with the screen. It counts as unsaved, each close first tries
  // `save` again (a failure stops the close with UnkeptEditsError, unless
  // the user chose to lose such edits) and the editor opened again takes
  // it back. `target` names what the text belongs to; a later edit of the
  // same target replaces it.
  struct HeldEdit {
    QString target;
    QString text;
    std::function<QCoro::Task<void>()> save;
    // What the target stored when the edit was made, where the editor knew.
    std::optional<QString> base{};
  };
  // False when the session is past its final saves and takes nothing.
  bool holdUnkeptEdit(HeldEdit edit);
  std::optional<QString> heldEdit(const QString& target) const;
  std::optional<QString> heldEditBase(const QString& target) const;
  // The held edits whose targets start with `prefix`, as target and text.
  std::vector<std::pair<QString, QString>> heldEditsUnder(const QString& prefix) const;
  // Hands the held text back to an editor, which keeps it from now on.
  std::optional<QString> takeHeldEdit(const QString& target);

  // For an end that cannot wait for the final saves: what each editor holds
  // that the project may not have, as target and text ("scene-draft/<id>"
  // for a scene's draft, as held edits are named).
  using DescribeUnsaved = std::function<std::vector<std::pair<QString, QString>>()>;
  StreamSubscription registerUnsavedTexts(DescribeUnsaved describe);
  // The journaled texts, the held edits and what the editors describe; an
  // editor's text wins over a held one of the same target, a held one over
  // a journaled one.
  std::vector<std::pair<QString, QString>> unsavedTexts() const;
  // What the target stored when its unsaved text began, where known: the
  // held edit's, else the journaled text's.
  std::optional<QString> unsavedBase(const QString& target) const;

  // Text an editor holds that the project may not have yet, named as held
  // edits are: written to the project's edit journal (entries as the draft
  // journal writes them, under the target's name), off the UI thread and
  // in the order asked, so a kill loses nothing typed; counted among the
  // unsaved texts a forced exit keeps. Whatever the journal still holds is
  // offered at the next open. `base` is what the target stored when the
  // edit began, where the editor knows. Nothing is written for a read-only
  // session or once the close is past its final saves.
  void journalEdit(const QString& target, const QString& text, std::optional<QString> base);
  // The target stores `text`: its entry goes, unless a newer text is journaled.
  void journaledEditSaved(const QString& target, const QString& text);
  // The editor let its edit of the target go (dropped, or typed back to
  // what is stored): its entry goes.
  void forgetJournaledEdit(const QString& target);
  std::optional<QString> journaledEdit(const QString& target) const;
  // Completes once every journal write asked for so far is done.
  QCoro::Task<void> settleEditJournal();
  // Whether the journal on disk holds `text` for the target: its last write
  // of it went through. A write refused (a full disk) keeps nothing.
  bool journalHolds(const QString& target, const QString& text) const;
  // Whether it holds every journaled text as the session has it.
  bool journalHoldsEveryEdit() const;
  static QString editJournalFolder(const ProjectPackage& package);

 private:
  ProjectSession(Parts parts, const Clock& clock);
  static QCoro::Task<void> driveClose(std::shared_ptr<ProjectSession> self, Completer<void> completer);
  QCoro::Task<void> runCloseSteps();
  QCoro::Task<void> runFlushes(bool closing);
  QCoro::Task<void> saveHeldEdits();
  void queueJournalWrite(const QString& target);
  static QCoro::Task<void> writeEditJournal(std::shared_ptr<ProjectSession> self);
  // Runs what follows a journal write's landing (its flushes, a removal's
  // wait for the database) beside the writes, until settleEditJournal.
  void trackJournalTail(QCoro::Task<void> tail);
  static QCoro::Task<void> runJournalTail(std::shared_ptr<ProjectSession> self, std::uint64_t id,
                                          QCoro::Task<void> tail);
  static QCoro::Task<void> recordJournaled(std::shared_ptr<ProjectSession> self, QString target, QString text,
                                           QCoro::Task<void> written);
  static QCoro::Task<void> removeJournaled(std::shared_ptr<ProjectSession> self, QString target,
                                           std::optional<QString> saved);

  Parts m_parts;
  const Clock& m_clock;
  std::optional<SharedFuture<void>> m_closeOperation;
  EventStream<bool> m_aboutToClose;
  struct Editor {
    Flush flush;
    std::function<bool()> unsaved;
  };
  std::map<int, Editor> m_flushes;
  EventStream<bool> m_unsavedEditsChanges;
  std::map<QString, HeldEdit> m_heldEdits;
  std::map<int, DescribeUnsaved> m_describers;
  struct JournaledEdit {
    QString text;
    std::optional<QString> base;
  };
  std::map<QString, JournaledEdit> m_journaled;
  // What the journal's last write of a target put on disk.
  std::map<QString, QString> m_journaledOnDisk;
  // Entries to remove, with the saved text the entry must still hold (none:
  // whatever it holds).
  std::map<QString, std::optional<QString>> m_journalRemovals;
  // Targets whose entry is to be written or removed, once each, in order.
  std::vector<QString> m_journalQueue;
  std::shared_ptr<DurableDraftJournal> m_editJournal;
  std::optional<Completer<void>> m_journalWriting;
  std::map<std::uint64_t, SharedFuture<void>> m_journalTails;
  std::uint64_t m_nextJournalTail = 0;
  int m_nextFlushId = 0;
  bool m_keepUnsavedEdits = false;
  bool m_cacheCleared = false;
  bool m_runtimeDisposed = false;
  bool m_jobQueueDisposed = false;
  bool m_databaseClosed = false;
  bool m_sessionLockReleased = false;
};

}  // namespace zelk
