#include "features/poster/presentation/poster_actions.h"

#include "core/async/completer.h"
#include "core/errors.h"
#include "core/state/provider_container.h"
#include "design_system/notice_host.h"
#include "features/poster/application/poster_providers.h"
#include "features/poster/presentation/poster_text.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/persistence/unsaved_edits_error.h"

namespace zelk {

namespace {

// Until no save a poster text started is still running.
QCoro::Task<void> savesReported() {
  while (PosterText::anyAwaitsItsSave()) {
    const Completer<void> changed;
    const StreamSubscription listening = PosterText::onUnsavedEditsChanged([changed] {
      if (!changed.isCompleted()) changed.complete();
    });
    co_await changed.future();
  }
}

QCoro::Task<void> flushPosters(std::weak_ptr<AssetPosterStore> weak, std::weak_ptr<ProjectSession> weakSession) {
  // A commit starts its write at once, in the store's queue.
  PosterText::commitAllEditing();
  if (const std::shared_ptr<AssetPosterStore> store = weak.lock()) co_await store->settle();
  co_await savesReported();
  if (!PosterText::anyHoldsUnsavedEdit()) co_return;
  // A refused save stays in the edit journal, unless the text has none or
  // the disk refused the journal too.
  bool kept = PosterText::allUnsavedJournaled();
  if (const std::shared_ptr<ProjectSession> session = weakSession.lock(); kept && session) {
    co_await session->settleEditJournal();
    kept = session->journalHoldsEveryEdit();
  }
  if (kept) throw UnsavedEditsError(QStringLiteral("a poster text was not saved"));
  throw UnkeptEditsError(QStringLiteral("a poster text was not saved"));
}

QString heldTarget(const QString& assetId, const QString& key) {
  return posterHeldEditPrefix(assetId) + key;
}

QCoro::Task<void> saveHeldField(std::weak_ptr<AssetPosterStore> weak, QString assetId, QString key, QString text) {
  const std::shared_ptr<AssetPosterStore> store = weak.lock();
  if (!store) throw StateError(QStringLiteral("No project is open."));
  co_await store->setField(assetId, key, text);
}

}  // namespace

std::shared_ptr<ProjectSession> openPosterSession(ProviderContainer& providers) {
  if (!providers.exists(projectSessionProvider)) return nullptr;
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = providers.read(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* session = sessions.valueOrNull();
  return session != nullptr ? *session : nullptr;
}

QString posterCoreTarget(const QString& assetId, const QString& coreKey) {
  return QStringLiteral("poster-core/") + assetId + QLatin1Char('/') + coreKey;
}

PosterText::Journal posterTextJournal(const std::weak_ptr<ProjectSession>& session, QString target,
                                      std::optional<QString> base) {
  return [session, target = std::move(target), base = std::move(base)](const std::optional<QString>& text) {
    const std::shared_ptr<ProjectSession> open = session.lock();
    if (!open) return;
    if (text) {
      open->journalEdit(target, *text, base);
    } else {
      open->forgetJournaledEdit(target);
    }
  };
}

PosterActions::PosterActions(ProviderContainer& providers, QWidget* noticeAnchor, QString assetId)
    : m_providers(&providers), m_anchor(noticeAnchor), m_assetId(std::move(assetId)) {
  if (!providers.exists(projectSessionProvider)) return;
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = providers.read(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* session = sessions.valueOrNull();
  if (session == nullptr || !*session) return;
  const std::weak_ptr<AssetPosterStore> store = providers.read(assetPosterStoreProvider);
  // The posters' texts tell the session, as every editor does, whether they
  // hold an edit the project does not, so the save chip and the exit follow.
  auto registration = std::make_shared<SessionRegistration>();
  const std::weak_ptr<ProjectSession> weakSession = *session;
  registration->flush = (*session)->registerFlush([store, weakSession] { return flushPosters(store, weakSession); },
                                                  [] { return PosterText::anyHoldsUnsavedEdit(); });
  registration->changes = PosterText::onUnsavedEditsChanged([weakSession] {
    if (const std::shared_ptr<ProjectSession> open = weakSession.lock()) open->unsavedEditsChanged();
  });
  m_session = std::move(registration);
}

template <typename Action>
QCoro::Task<bool> PosterActions::run(Action action) const {
  // Copied: the action may outlive the object that started it.
  const PosterActions self = *this;
  const std::shared_ptr<AssetPosterStore> store = self.m_providers->read(assetPosterStoreProvider);
  if (!store) {
    self.say(QStringLiteral("No project is open."));
    co_return false;
  }
  std::optional<QString> failure;
  try {
    co_await action(store);
  } catch (const ZelkException& error) {
    failure = error.userMessage();
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  if (failure) self.say(QStringLiteral("Could not save the poster: ") + *failure);
  self.m_providers->invalidate(posterDocumentProvider(self.m_assetId));
  co_return !failure;
}

QCoro::Task<bool> PosterActions::setField(QString key, QString text) const {
  // Taken before the first wait, while the commit that typed it still runs.
  const PosterText::SaveReport report = PosterText::committing();
  const QString assetId = m_assetId;
  // What the poster stored before this edit: an edit kept at a forced exit
  // is stored at the next open only while its field still holds this.
  std::optional<QString> base;
  const AsyncValue<PosterDocument> shown = m_providers->read(posterDocumentProvider(assetId));
  if (const PosterDocument* document = shown.valueOrNull(); document != nullptr && !document->holds(key)) {
    base = document->field(key).value_or(QString());
  }
  if (report.asksForJournal()) {
    report.journalTo(posterTextJournal(openPosterSession(*m_providers), heldTarget(assetId, key), base));
    co_return false;
  }
  auto action = [assetId, key, text](const std::shared_ptr<AssetPosterStore>& store) {
    return store->setField(assetId, key, text);
  };
  const PosterActions self = *this;
  const bool saved = co_await self.run(std::move(action));
  const std::shared_ptr<ProjectSession> session = openPosterSession(*self.m_providers);
  if (saved) {
    if (session) session->journaledEditSaved(heldTarget(assetId, key), text);
    // An edit of this text held since its poster went is older than this one.
    if (session && session->takeHeldEdit(heldTarget(assetId, key))) {
      self.m_providers->invalidate(posterDocumentProvider(assetId));
    }
    report.finished(true);
    co_return true;
  }
  // Should the poster go while its text shows the refused edit, the session
  // holds the edit, and the poster built again shows it.
  const std::weak_ptr<ProjectSession> weakSession = session;
  const std::weak_ptr<AssetPosterStore> store = self.m_providers->read(assetPosterStoreProvider);
  ProviderContainer* providers = self.m_providers;
  report.finished(false, [weakSession, store, providers, assetId, key, base](const QString& text) {
    const std::shared_ptr<ProjectSession> open = weakSession.lock();
    if (!open) return;
    const bool held = open->holdUnkeptEdit({heldTarget(assetId, key), text,
                                            [store, assetId, key, text] {
                                              return saveHeldField(store, assetId, key, text);
                                            },
                                            base});
    // Watchers refresh on a later turn, never inside the text's destruction;
    // the container outlives every widget.
    if (held) providers->invalidate(posterDocumentProvider(assetId));
  });
  co_return false;
}

QCoro::Task<bool> PosterActions::pickImage(QString slotId) const {
  const PosterActions self = *this;
  const PosterImagePicker picker = self.m_providers->read(posterImagePickerProvider);
  const std::optional<QString> path = co_await picker();
  if (!path) co_return false;
  const QString assetId = self.m_assetId;
  // Closures are named: one built inside a co_await is destroyed twice.
  auto action = [assetId, slotId, source = *path](const std::shared_ptr<AssetPosterStore>& store) {
    return store->importImage(assetId, slotId, source);
  };
  co_return co_await self.run(std::move(action));
}

QCoro::Task<bool> PosterActions::clearImage(QString slotId) const {
  const QString assetId = m_assetId;
  auto action = [assetId, slotId](const std::shared_ptr<AssetPosterStore>& store) {
    return store->clearImage(assetId, slotId);
  };
  co_return co_await run(std::move(action));
}

void PosterActions::say(const QString& text) const {
  if (m_anchor.isNull()) return;
  if (NoticeHost* host = NoticeHost::of(m_anchor.data()); host != nullptr) host->show(text);
}

}  // namespace zelk
