/*
 * Keeps poster documents in memory by asset key and applies edits to them. The store changes its
 * map in place and sends no signal, so PosterActions follows a change by invalidating
 * posterDocumentProvider for that key, which lets loadPosterDocument() read the new state. An
 * image pick does the same after waiting for the file dialog.
 */
#include "features/projects/presentation/poster/poster_providers.h"

#include "core/async/launch.h"
#include "core/platform/file_dialogs.h"
#include "core/state/provider_container.h"

namespace zelk {

void PosterDocumentStore::setField(const QString& assetKey, const QString& key, const QString& text) {
  PosterDocument& document = m_documents[assetKey];
  // Only the test is trimmed: " a " is stored with its spaces, while "  " removes the key, so a
  // stored field is never blank.
  if (text.trimmed().isEmpty()) {
    document.fields.remove(key);
  } else {
    document.fields.insert(key, text);
  }
}

void PosterDocumentStore::setImage(const QString& assetKey, const QString& slot, std::optional<QString> file) {
  PosterDocument& document = m_documents[assetKey];
  if (file) {
    document.images.insert(slot, *file);
  } else {
    document.images.remove(slot);
  }
}

QCoro::Task<std::optional<QString>> PosterImagePicker::pick(QWidget* parent) {
  const std::shared_ptr<FileDialogs> dialogs = m_providers.read(fileDialogsProvider);
  std::vector<FileTypeGroup> images;
  images.push_back(FileTypeGroup{QStringLiteral("Images"),
                                 QStringList{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                             QStringLiteral("webp"), QStringLiteral("gif")}});
  co_return co_await dialogs->pickFile(parent, std::move(images));
}

std::shared_ptr<PosterDocumentStore> buildPosterDocumentStore(Ref) { return std::make_shared<PosterDocumentStore>(); }

QCoro::Task<PosterDocument> loadPosterDocument(Ref ref, QString assetKey) {
  co_return ref.read(posterDocumentStoreProvider)->document(assetKey);
}

void PosterActions::setField(const QString& key, const QString& text) {
  const auto store = m_providers->read(posterDocumentStoreProvider);
  // Compares with what the store would hold, where blank text counts as empty, so clearing an
  // absent field or sending the same text again causes no reload.
  if (store->document(m_assetKey).field(key) == (text.trimmed().isEmpty() ? QString() : text)) return;
  store->setField(m_assetKey, key, text);
  m_providers->invalidate(posterDocumentProvider(m_assetKey));
}

void PosterActions::pickImage(const QString& slot) { async::launch(runPick(m_providers, m_view, m_assetKey, slot)); }

void PosterActions::clearImage(const QString& slot) {
  m_providers->read(posterDocumentStoreProvider)->setImage(m_assetKey, slot, std::nullopt);
  m_providers->invalidate(posterDocumentProvider(m_assetKey));
}

// Static, with its arguments by value, because the PosterActions may be gone before the dialog
// closes. The container is a plain pointer and must outlive the wait. A cancelled dialog leaves
// the document as it was.
QCoro::Task<void> PosterActions::runPick(ProviderContainer* providers, QPointer<QWidget> view, QString assetKey,
                                         QString slot) {
  PosterImagePicker picker(*providers);
  const std::optional<QString> file = co_await picker.pick(view);
  if (!file) co_return;
  providers->read(posterDocumentStoreProvider)->setImage(assetKey, slot, *file);
  providers->invalidate(posterDocumentProvider(assetKey));
}

}  // namespace zelk
