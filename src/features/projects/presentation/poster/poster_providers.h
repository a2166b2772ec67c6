#pragma once
// The poster kit's seam as the overview poster uses it: the document of an
// asset key, the image picker and the three edits. Until the kit lands, the
// documents live in memory for the run.
#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "features/projects/presentation/poster/poster_document.h"

#include <QMap>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace zelk {

class ProviderContainer;

class PosterDocumentStore {
 public:
  PosterDocument document(const QString& assetKey) const { return m_documents.value(assetKey); }
  void setField(const QString& assetKey, const QString& key, const QString& text);
  void setImage(const QString& assetKey, const QString& slot, std::optional<QString> file);

 private:
  QMap<QString, PosterDocument> m_documents;
};

// Opens the platform's picker for an image; none when cancelled.
class PosterImagePicker {
 public:
  explicit PosterImagePicker(ProviderContainer& providers) : m_providers(providers) {}
  QCoro::Task<std::optional<QString>> pick(QWidget* parent);

 private:
  ProviderContainer& m_providers;
};

std::shared_ptr<PosterDocumentStore> buildPosterDocumentStore(Ref ref);
QCoro::Task<PosterDocument> loadPosterDocument(Ref ref, QString assetKey);

inline const Provider<std::shared_ptr<PosterDocumentStore>> posterDocumentStoreProvider{
    "posterDocumentStoreProvider", buildPosterDocumentStore};
inline const FutureProviderFamily<PosterDocument, QString> posterDocumentProvider{
    "posterDocumentProvider", loadPosterDocument, {.autoDispose = true}};

// The edits of one poster; each refreshes the document.
class PosterActions {
 public:
  PosterActions(ProviderContainer& providers, QWidget* view, QString assetKey)
      : m_providers(&providers), m_view(view), m_assetKey(std::move(assetKey)) {}

  // A blank text removes the field.
  void setField(const QString& key, const QString& text);
  void pickImage(const QString& slot);
  void clearImage(const QString& slot);

 private:
  static QCoro::Task<void> runPick(ProviderContainer* providers, QPointer<QWidget> view, QString assetKey,
                                   QString slot);

  ProviderContainer* m_providers;
  QPointer<QWidget> m_view;
  QString m_assetKey;
};

}  // namespace zelk
