#include "features/poster/application/poster_providers.h"

#include "core/images/image_files.h"
#include "core/platform/file_dialogs.h"
#include "core/time/clock.h"
#include "core/time/project_clock_provider.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

namespace zelk {

std::shared_ptr<AssetPosterStore> buildAssetPosterStore(Ref ref) {
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = ref.watch(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* session = sessions.valueOrNull();
  if (session == nullptr || !*session) return nullptr;
  const Clock* clock = ref.read(projectClockProvider);
  return std::make_shared<AssetPosterStore>((*session)->package().assetsDirectory(),
                                            [clock] { return clock->nowUtc().microsecondsSinceEpoch(); });
}

QString posterHeldEditPrefix(const QString& assetId) { return QStringLiteral("poster/") + assetId + QLatin1Char('/'); }

QCoro::Task<PosterDocument> loadPosterDocument(Ref ref, QString assetId) {
  const std::shared_ptr<AssetPosterStore> store = ref.watch(assetPosterStoreProvider);
  if (!store) co_return PosterDocument::empty();
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = ref.read(projectSessionProvider);
  const std::weak_ptr<ProjectSession> session = sessions.valueOrNull() != nullptr ? *sessions.valueOrNull() : nullptr;
  PosterDocument document = co_await store->read(assetId);
  if (const std::shared_ptr<ProjectSession> open = session.lock()) {
    const QString prefix = posterHeldEditPrefix(assetId);
    for (const auto& [target, text] : open->heldEditsUnder(prefix)) {
      document.fields.set(target.mid(prefix.size()), text);
      document.held.set(target.mid(prefix.size()), text);
    }
  }
  co_return document;
}

PosterImagePicker buildPosterImagePicker(Ref ref) {
  const std::shared_ptr<FileDialogs> dialogs = ref.read(fileDialogsProvider);
  return [dialogs]() -> QCoro::Task<std::optional<QString>> {
    return dialogs->pickFile(nullptr, importableImageFileTypes());
  };
}

}  // namespace zelk
