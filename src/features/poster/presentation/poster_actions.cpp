#include "features/poster/presentation/poster_actions.h"

#include "core/errors.h"
#include "core/state/provider_container.h"
#include "design_system/notice_host.h"
#include "features/poster/application/poster_providers.h"

namespace zelk {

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
    failure = error.message();
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  if (failure) self.say(QStringLiteral("Could not save the poster: ") + *failure);
  self.m_providers->invalidate(posterDocumentProvider(self.m_assetId));
  co_return !failure;
}

QCoro::Task<bool> PosterActions::setField(QString key, QString text) const {
  const QString assetId = m_assetId;
  auto action = [assetId, key, text](const std::shared_ptr<AssetPosterStore>& store) {
    return store->setField(assetId, key, text);
  };
  co_return co_await run(std::move(action));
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
