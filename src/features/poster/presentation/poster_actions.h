#pragma once
// The three edits of one poster. Each reports a failure as a notice and
// re-reads the document, whether it worked or not. A throw-away value:
// poster views make one per build and capture it in their callbacks.
#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/async/event_stream.h"
#include "features/poster/presentation/poster_text.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace zelk {

class ProjectSession;
class ProviderContainer;

// Journals a poster text's typing in the open project's session under
// `target`; `base` is what the target stored when the edit began.
PosterText::Journal posterTextJournal(const std::weak_ptr<ProjectSession>& session, QString target,
                                      std::optional<QString> base);
// A value of the asset's own row that its poster shows ("poster-core/<asset>/<core key>"),
// as the session names held edits.
QString posterCoreTarget(const QString& assetId, const QString& coreKey);
// The open project's session, if any.
std::shared_ptr<ProjectSession> openPosterSession(ProviderContainer& providers);

class PosterActions {
 public:
  // `noticeAnchor` is the poster's view outside any graphics proxy (or the
  // notice host itself), where the notice host can be found.
  // With a project open, registers the posters' final save with its close
  // (texts being edited commit, and the close waits for their saves) and
  // tells the session whenever a poster text starts or stops holding an
  // unsaved edit.
  PosterActions(ProviderContainer& providers, QWidget* noticeAnchor, QString assetId);

  // True when the poster was saved.
  QCoro::Task<bool> setField(QString key, QString text) const;
  // The picker runs first, so with no project open the user still sees it.
  QCoro::Task<bool> pickImage(QString slotId) const;
  QCoro::Task<bool> clearImage(QString slotId) const;

 private:
  template <typename Action>
  QCoro::Task<bool> run(Action action) const;
  void say(const QString& text) const;

  ProviderContainer* m_providers;
  QPointer<QWidget> m_anchor;
  QString m_assetId;
  struct SessionRegistration {
    StreamSubscription flush;
    StreamSubscription changes;
  };
  // Shared by the copies running actions; the last one ends it.
  std::shared_ptr<SessionRegistration> m_session;
};

}  // namespace zelk
