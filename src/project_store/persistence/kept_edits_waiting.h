#pragma once
// The edits kept when the app last ended that are not drafts (a poster's
// text, a character's notes), from the open of their project until each
// finds its place. At the open, an edit whose target still stores what the
// edit started from is stored at once; every other one waits here, named,
// for the user to open its target, store it or drop it. A waiting edit is
// in no editor and held by no session, so it stops no copy and no close;
// its record keeps it on disk until it is stored or dropped.
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "project_store/persistence/kept_edits.h"

#include <QString>
#include <qcoro/qcorotask.h>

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
  QString projectId;
  QString target;
  QString text;
  // The target as the user knows it.
  QString label;
  // The target no longer exists: the text can only be copied or dropped.
  bool gone = false;
  // Why the last store failed, empty when none did.
  QString failure;
  bool operator==(const WaitingKeptEdit&) const = default;
};

class KeptEditsWaiting final : public Notifier<std::vector<WaitingKeptEdit>> {
 public:
  std::vector<WaitingKeptEdit> build() override { return {}; }

  // The kept edits of `session`'s project, as the open took them back; the
  // edits of a project opened earlier go. Never throws.
  QCoro::Task<void> arrive(std::shared_ptr<ProjectSession> session, std::vector<KeptEdit> edits);
  // Stores the waiting edit into its target in the open project and then
  // forgets it; a failure stays on its line and is raised.
  QCoro::Task<void> store(QString target);
  // Forgets the waiting edit, record included.
  QCoro::Task<void> drop(QString target);
  // Shows the target's editor; false when nothing can show it.
  bool open(const QString& target);

 private:
  std::optional<WaitingKeptEdit> find(const QString& target) const;
  void remove(const QString& target);
};

inline const NotifierProvider<KeptEditsWaiting> keptEditsWaitingProvider{"keptEditsWaitingProvider"};

}  // namespace zelk
