/*
 * Shows an asset's poster document on a blueprint sheet and sends edits back through shared poster
 * actions. The watcher calls refresh(), which builds the sheet the first time and afterwards just
 * passes new documents to it, while a changed title replaces the sheet. Three factory functions
 * pair the view with a blueprint and an object name.
 */
#include "features/production_assets/presentation/production_poster_view.h"

#include "core/async/launch.h"
#include "core/state/provider_watcher.h"
#include "features/poster/application/poster_providers.h"
#include "features/poster/presentation/blueprint_poster.h"
#include "features/poster/presentation/poster_actions.h"
#include "features/production_assets/presentation/production_blueprints.h"

#include <QVBoxLayout>

namespace zelk {

ProductionPosterView::ProductionPosterView(ProviderContainer& providers, QString assetId, QString title,
                                           const PosterBlueprint& blueprint, const QString& objectName,
                                           QWidget* parent)
    : QWidget(parent),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_assetId(std::move(assetId)),
      m_title(std::move(title)),
      m_blueprint(blueprint) {
  setObjectName(objectName);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_actions = std::make_shared<PosterActions>(providers, this, m_assetId);
  // Comes last because it leads to the first build(), which needs the layout and m_actions.
  m_watcher->refreshNow();
}

ProductionPosterView::~ProductionPosterView() = default;

void ProductionPosterView::setTitle(const QString& title) {
  // build() replaces the whole sheet, including a field being edited, so an unchanged title stops
  // here.
  if (title == m_title) return;
  m_title = title;
  build();
}

void ProductionPosterView::refresh() {
  if (m_poster == nullptr) {
    build();
    return;
  }
  const AsyncValue<PosterDocument> document = m_watcher->watch(posterDocumentProvider(m_assetId));
  // Without a value the sheet keeps the document it already shows.
  if (const PosterDocument* value = document.valueOrNull()) m_poster->setDocument(*value);
}

void ProductionPosterView::build() {
  const AsyncValue<PosterDocument> document = m_watcher->watch(posterDocumentProvider(m_assetId));
  // With no value yet the sheet is still built, over an empty document; refresh() hands it the
  // real one when that arrives.
  const PosterDocument current = document.valueOrNull() != nullptr ? *document.valueOrNull() : PosterDocument::empty();
  // Shared with the handlers: a replaced sheet may still report an edit.
  const std::shared_ptr<PosterActions> actions = m_actions;
  auto* poster = new BlueprintPoster(
      m_blueprint, m_title, current,
      // Plain launch: the poster actions show their own failure notice.
      [actions](const QString& key, const QString& text) { async::launch(actions->setField(key, text)); },
      [actions](const QString& slot) { async::launch(actions->pickImage(slot)); },
      [actions](const QString& slot) { async::launch(actions->clearImage(slot)); });
  if (m_poster != nullptr) {
    // replaceWidget() returns the old layout item, which the caller has to delete; the widget
    // itself is not deleted with it. The old sheet goes through deleteLater() because one of its
    // own handlers may still be running.
    delete layout()->replaceWidget(m_poster, poster);
    m_poster->deleteLater();
  } else {
    layout()->addWidget(poster);
  }
  m_poster = poster;
}

// The view is returned without a parent, so the caller has to take ownership or place it in a
// layout.
ProductionPosterView* creaturePosterView(ProviderContainer& providers, const QString& assetId, const QString& name) {
  return new ProductionPosterView(providers, assetId, name, creatureBlueprint(),
                                  QStringLiteral("creature-sheet-poster"));
}

ProductionPosterView* environmentPosterView(ProviderContainer& providers, const QString& assetId,
                                            const QString& name) {
  return new ProductionPosterView(providers, assetId, name, environmentBlueprint(),
                                  QStringLiteral("environment-sheet-poster"));
}

ProductionPosterView* supportingAssetPosterView(ProviderContainer& providers, const QString& assetId,
                                                const QString& name, const PosterBlueprint& blueprint) {
  // The asset id makes the name distinct per asset: id a1 gives supporting-sheet-a1.
  return new ProductionPosterView(providers, assetId, name, blueprint,
                                  QStringLiteral("supporting-sheet-") + assetId);
}

}  // namespace zelk
