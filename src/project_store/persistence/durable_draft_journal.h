#pragma once
// Keeps the latest unsaved text of each scene as one small JSON file, so that
// typing since the last database save survives a crash or a failed save.
// The autosave stages every change and acknowledges what it saved; an entry
// goes away only when it still holds the acknowledged text.
//
// Entries are `<safe id>.json`, compact {"sceneId","content","stagedAt"}
// (and "base", the text the target stored when the edit began, where the
// stage named one), each replaced whole by renaming a temporary file onto it. When the safe id
// differs from the id, the name is `<safe id>-<hash>.json` (the first 8 hex
// digits of the SHA-256 of the id in UTF-8), so ids that differ only in
// replaced characters keep apart;
// an entry such an id left under its bare safe id by an older version is
// still listed, superseded by its next stage and removed by acknowledging
// it. Several journal objects may work over one folder; within a process
// their temporary files never share a name and a scene's renames keep the
// order asked, across processes they do not coordinate. A journal folder that is a link (or, given the package, one with
// a link on its way from it) is refused by every operation
// (AccessDenied) before anything is read or written through it.
#include "core/async/completer.h"
#include "project_store/persistence/pending_draft_entry.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelk {

class Clock;
class TimerSource;

class DurableDraftJournal {
 public:
  // Replaces `to` with `from`; a FileSystemException on failure.
  using RenameFile = std::function<void(const QString& from, const QString& to)>;

  // Touches no file. `rename` stands in for the file system's rename
  // (tests use it to hold an entry "open" in another process).
  explicit DurableDraftJournal(QString folder);
  // A journal inside a package: a link anywhere on the way from
  // `packageRoot` to the folder is refused as the folder itself is.
  DurableDraftJournal(QString folder, QString packageRoot);
  DurableDraftJournal(QString folder, const Clock& clock, TimerSource& timers, RenameFile rename = {});
  ~DurableDraftJournal();
  DurableDraftJournal(const DurableDraftJournal&) = delete;
  DurableDraftJournal& operator=(const DurableDraftJournal&) = delete;

  const QString& folder() const;

  // Completes when the entry file holds `content`, flushed. Throws
  // ArgumentError "journal content must not be blank" for white-space-only
  // text (even when closed), StateError "journal is closed" after close(),
  // and passes on a failure of writing the temporary file, of its flush or of
  // the final rename. `landed` completes (or fails with the same error) as
  // soon as the text is written to its temporary file, before any flush:
  // from then on a kill keeps it, as pendingEntries reads the newest landed
  // text of a scene in its entry's place, and only a power cut before the
  // flushes can take it. The flushes (the folder's name too, when this
  // write made the folder) run on threads of the journals' own, behind no
  // other work, and no write waits for them. Renames of one scene follow the
  // order its stages were asked in, across every journal object of the
  // process over the folder.
  QCoro::Task<void> stage(QString sceneId, QString content, std::optional<QString> base = std::nullopt,
                          std::optional<Completer<void>> landed = std::nullopt);
  // Stages text left blank on purpose: an edit that empties a scene is as
  // real as any other and must survive a crash too. The entry has the usual
  // form with its blank "content", so readers need nothing new, while
  // stage() goes on refusing blank text that no caller meant to keep.
  // Throws ArgumentError "journal content must be blank" for other text.
  QCoro::Task<void> stageCleared(QString sceneId, QString content, std::optional<QString> base = std::nullopt,
                                 std::optional<Completer<void>> landed = std::nullopt);

  // Deletes the scene's entry; with `content`, only while the entry still
  // holds exactly that text (a landed text a kill left goes the same way).
  // Runs after the renames of the scene's stages asked before it (with
  // `content`, of its stages of that text: a newer text's flushes are no
  // wait for a save that already finished). A missing
  // or unreadable entry is left alone without an error; only a failed
  // deletion is passed on.
  QCoro::Task<void> acknowledge(QString sceneId, std::optional<QString> content = std::nullopt);

  // The entries on disk, sorted by scene id; an unreadable one is listed as
  // corrupt under its file's base name, and a scene's text landed after its
  // entry (not yet renamed into it) stands in the entry's place. The first
  // call of each object also deletes temporary files left for 60 seconds or
  // more that hold no scene's newest text.
  QCoro::Task<std::vector<PendingDraftEntry>> pendingEntries();

  // Moves every entry left in the folder (by a crash, a kill or a failed
  // final save), and a newer text landed beside it, into the subfolder
  // "kept", where the live autosave's stages and acknowledgements never
  // reach it; the kept folder is flushed before the journal's. Each moved entry gets a name of its
  // own, so an entry kept earlier for the same scene stays beside it.
  QCoro::Task<void> setAsideEntries();
  // The entries set aside, sorted by scene id, each with its `keptFile`.
  QCoro::Task<std::vector<PendingDraftEntry>> keptEntries();
  // Deletes one kept entry's file; a missing file is no error.
  QCoro::Task<void> removeKept(PendingDraftEntry entry);

  // Completes once no stage is in flight, successful or not.
  QCoro::Task<void> settle();
  // Refuses further stages and completes once none is in flight.
  QCoro::Task<void> close();

  // The scene id with every UTF-16 unit outside [A-Za-z0-9_-] turned into
  // "_"; entry names start with it.
  static QString safeSceneId(const QString& sceneId);
  // For an end that cannot wait: writes the scene's entry, flushed, and
  // renames it into place on the calling thread, without the queue of an
  // object over the folder; texts of the scene landed before it go, and a
  // stage of this process still at work on the scene ends without
  // renaming its older text over this one. Blank text is kept as
  // stageCleared keeps it.
  // Passes on a failure.
  static void stageNow(const QString& folder, const QString& packageRoot, const QString& sceneId,
                       const QString& content, const QString& stagedAt,
                       const std::optional<QString>& base = std::nullopt);
  // Six lower-case hex digits drawn once per process; they keep temporary
  // files of different processes apart.
  static QString instanceTag();

  // Waits before the second to the seventh rename attempt.
  static constexpr int kRenameRetryWaitsMs[] = {10, 20, 40, 80, 160, 320};
  static constexpr std::int64_t kStaleTemporaryAgeMicroseconds = 60'000'000;

  struct State;

 private:
  // Shared with running operations, which may outlive the object.
  std::shared_ptr<State> m_state;
};

}  // namespace zelk
