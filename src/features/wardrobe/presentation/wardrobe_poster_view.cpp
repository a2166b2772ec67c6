#include "features/wardrobe/presentation/wardrobe_poster_view.h"

#include "core/async/launch.h"
#include "core/state/provider_watcher.h"
#include "database/project/daos/wardrobe_dao.h"
#include "database/project/project_database.h"
#include "features/inspector/application/inspector_providers.h"
#include "features/poster/application/poster_providers.h"
#include "features/poster/presentation/poster_actions.h"
#include "features/production_assets/presentation/sheet_core_save.h"
#include "features/wardrobe/application/wardrobe_workspace_providers.h"
#include "features/workspace_contract/application/explorer_list_providers.h"

#include <QVBoxLayout>

namespace zelk {

namespace {

WardrobePosterData dataOf(const std::optional<WardrobeModel>& wardrobe, const PosterDocument& document) {
  WardrobePosterData data;
  if (wardrobe) {
    data.name = wardrobe->name;
    data.category = wardrobe->category;
    data.style = wardrobe->style;
    data.conceptText = wardrobe->description;
  }
  data.poster = document;
  return data;
}

}  // namespace

void saveWardrobeCore(ProviderContainer& providers, QWidget* anchor, const QString& assetId, WardrobePosterField field,
                      const QString& text) {
  const QString value = text.trimmed();
  std::optional<QString> refusal;
  WardrobeDao::PosterFields fields;
  switch (field) {
    case WardrobePosterField::name:
      if (value.isEmpty()) refusal = QStringLiteral("A name is required.");
      fields.name = value;
      break;
    case WardrobePosterField::category: fields.category = value; break;
    case WardrobePosterField::style: fields.style = value; break;
    case WardrobePosterField::conceptText: fields.description = value; break;
  }
  const auto write = [&fields, &assetId](ProjectDatabase& database, const DateTime& at) {
    database.wardrobeDao().updatePosterFields(assetId, fields, at);
  };
  const auto refresh = [&providers, &assetId](const QString& projectId) {
    providers.invalidate(wardrobeWorkspaceProvider(assetId));
    providers.invalidate(wardrobeInspectorProvider(assetId));
    providers.invalidate(wardrobeExplorerProvider(projectId));
  };
  saveSheetCore(providers, anchor, refusal, QStringLiteral("Wardrobe update failed: "), write, refresh);
}

WardrobePosterView::WardrobePosterView(ProviderContainer& providers, QString assetId,
                                       std::optional<WardrobeModel> wardrobe, QWidget* parent)
    : QWidget(parent),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_assetId(std::move(assetId)),
      m_wardrobe(std::move(wardrobe)) {
  setObjectName(QStringLiteral("wardrobe-overview-poster"));
  m_actions = std::make_shared<PosterActions>(providers, this, m_assetId);
  // Shared with the callbacks: an edit may finish after this view is gone.
  const std::shared_ptr<PosterActions> actions = m_actions;
  ProviderContainer* container = &providers;
  const QString id = m_assetId;
  WardrobePoster::Callbacks callbacks{
      .core = [container, id, this](WardrobePosterField field,
                                    const QString& text) { saveWardrobeCore(*container, this, id, field, text); },
      // Plain launch: the poster actions show their own failure notice.
      .field = [actions](const QString& key, const QString& text) { async::launch(actions->setField(key, text)); },
      .pick = [actions](const QString& slot) { async::launch(actions->pickImage(slot)); },
      .clear = [actions](const QString& slot) { async::launch(actions->clearImage(slot)); },
  };
  m_poster = new WardrobePoster(dataOf(m_wardrobe, PosterDocument::empty()), std::move(callbacks));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_poster);
  m_watcher->refreshNow();
}

WardrobePosterView::~WardrobePosterView() = default;

void WardrobePosterView::setWardrobe(std::optional<WardrobeModel> wardrobe) {
  if (wardrobe == m_wardrobe) return;
  m_wardrobe = std::move(wardrobe);
  m_watcher->refreshNow();
}

void WardrobePosterView::refresh() {
  const AsyncValue<PosterDocument> document = m_watcher->watch(posterDocumentProvider(m_assetId));
  const PosterDocument* value = document.valueOrNull();
  m_poster->setData(dataOf(m_wardrobe, value != nullptr ? *value : PosterDocument::empty()));
}

}  // namespace zelk
