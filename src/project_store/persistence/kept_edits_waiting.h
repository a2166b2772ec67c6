#pragma once
// The edits kept when the app last ended that the draft journal did not
// take (a poster's text, a character's notes, a specification field), from
// the open of their project until each finds its place. At the open, an
// edit whose target still stores what the edit started from is stored at
// once; every other one waits here, named, with the text its target holds
// now, for the user to choose one of the two, copy it or drop it. A
// waiting edit is in no editor and held by no session, so it stops no copy
// and no close; its record keeps it on disk until it is stored or dropped.
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "project_store/persistence/kept_edits.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelk {

class ProjectSession;

// How kept edits of one kind of target find their place. The store names no
// feature: the app registers one kind per feature that keeps edits.
struct KeptEditKind {
  // Targets that start with it ("poster/").
  QString prefix;
  // What the target stores now; none when it no longer exists.
  std::function<QCoro::Task<std::optional<QString>>(Ref ref, std::shared_ptr<ProjectSession> session,
                                                    QString target)>
      read;
  std::function<QCoro::Task<void>(Ref ref, std::shared_ptr<ProjectSession> session, QString target, QString text)>
      store;
  // The name the user knows the target by.
  std::function<QString(const ProjectSession& session, const QString& target)> describe;
  // Shows the target's editor; false when it cannot.
  std::function<bool(Ref ref, const ProjectSession& session, const QString& target)> open;

  // One kind per prefix.
  bool operator==(const KeptEditKind& other) const { return prefix == other.prefix; }
};

inline const Provider<std::vector<KeptEditKind>> keptEditKindsProvider{
    "keptEditKindsProvider", [](Ref) { return std::vector<KeptEditKind>{}; }};

struct WaitingKeptEdit {
  // Names the line while it waits: one target may have several.
  int id = 0;
  QString projectId;
  QString target;
  QString text;
  std::optional<QString> base;
  // A text a kept edit replaced, held for the user.
  bool replaced = false;
  // The target as the user knows it, never its raw name.
  QString label;
  // What the target stores now, as last read; none when unknown.
  std::optional<QString> current;
  // The target no longer exists: the text can only be copied or dropped.
  bool gone = false;
  // Its kind can store it, or show its editor. An edit of no known kind can
  // only be copied or dropped.
  bool storable = false;
  bool openable = false;
  // Why the last store failed and what the user can do, in words
  // (keptEditFailureText); empty when none did.
  QString failure;
  bool operator==(const WaitingKeptEdit&) const = default;
};

class KeptEditsWaiting final : public Notifier<std::vector<WaitingKeptEdit>> {
 public:
  std::vector<WaitingKeptEdit> build() override { return {}; }

  // The kept edits of `session`'s project, as the open took them back; the
  // edits of a project opened earlier go. An edit already in its target
  // goes; one whose target still stores what it started from is stored.
  // Never throws.
  QCoro::Task<void> arrive(std::shared_ptr<ProjectSession> session, std::vector<KeptEdit> edits);
  // Stores the waiting edit's text into its target in the open project and
  // then forgets it, only while the target still holds what the line shows
  // as its current text (else the line shows the new one and this raises).
  // The text it replaces waits in its place, and in the record, until the
  // user drops it. A failure stays on its line and is raised.
  QCoro::Task<void> store(int id);
  // Forgets the waiting edit, record included.
  QCoro::Task<void> drop(int id);
  // Shows the target's editor; false when nothing can show it.
  bool open(int id);

 private:
  std::optional<WaitingKeptEdit> find(int id) const;
  void remove(int id);
  void setFailure(int id, const QString& failure, std::optional<QString> current, bool gone);

  int m_nextId = 1;
};

// Why an edit did not find its place and what to do about it, as a user
// reads it: the file by its name, never a path, and no system's jargon.
QString keptEditFailureText(const std::exception_ptr& failure);

inline const NotifierProvider<KeptEditsWaiting> keptEditsWaitingProvider{"keptEditsWaitingProvider"};

}  // namespace zelk
