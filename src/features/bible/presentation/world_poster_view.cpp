#include "features/bible/presentation/world_poster_view.h"

#include "core/async/launch.h"
#include "core/state/provider_watcher.h"
#include "features/poster/application/poster_providers.h"
#include "features/poster/presentation/blueprint_poster.h"
#include "features/poster/presentation/poster_actions.h"

#include <QVBoxLayout>

namespace zelk {

WorldPosterView::WorldPosterView(ProviderContainer& providers, QString documentId, QWidget* parent)
    : QWidget(parent),
      m_providers(providers),
      m_documentId(std::move(documentId)),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

WorldPosterView::~WorldPosterView() = default;

PosterDocument WorldPosterView::current() {
  const AsyncValue<PosterDocument> document = m_watcher->watch(posterDocumentProvider(m_documentId));
  return drawn(document.valueOrNull() != nullptr ? *document.valueOrNull() : PosterDocument::empty());
}

void WorldPosterView::start(const PosterBlueprint& blueprint, const QString& title) {
  // This view lies outside the poster's graphics proxy, so its notices
  // reach the window's host.
  m_actions = std::make_shared<PosterActions>(m_providers, this, m_documentId);
  // Shared with the handlers: an edit may finish after the view is gone.
  const std::shared_ptr<PosterActions> actions = m_actions;
  m_poster = new BlueprintPoster(
      blueprint, title, PosterDocument::empty(),
      // Plain launch: the poster actions show their own failure notice.
      [actions](const QString& key, const QString& text) { async::launch(actions->setField(key, text)); },
      [actions](const QString& slot) { async::launch(actions->pickImage(slot)); },
      [actions](const QString& slot) { async::launch(actions->clearImage(slot)); }, true, this);
  layout()->addWidget(m_poster);
  m_watcher->refreshNow();
}

void WorldPosterView::refresh() {
  const PosterDocument document = current();
  if (m_poster != nullptr) m_poster->setDocument(document);
}

}  // namespace zelk
