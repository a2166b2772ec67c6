/*
 * Connects the design sheet to one wardrobe asset. For display, refresh joins the item's record
 * with the watched poster document and hands both to the sheet. Document edits run through shared
 * poster actions, while core edits are checked here and passed to saveSheetCore together with a
 * write function and a refresh function. The free functions at the end of that path also work
 * without a view, from a database and an asset id.
 */
#include "features/wardrobe/presentation/wardrobe_poster_view.h"

#include "core/async/launch.h"
#include "core/errors.h"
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

// Without an item the four texts stay empty but the document is still shown. The record's
// description is what the sheet calls the concept.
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

namespace {

// The outcome of checking one typed text: a reason to refuse it, and the write with just the
// edited field set.
struct WardrobeCoreEdit {
  std::optional<QString> refusal;
  WardrobeDao::PosterFields fields;
};

// Trimming comes first, so "  Coat " is stored as "Coat" and a text of spaces counts as empty.
// That is refused for the name; for the other three an empty text is a valid value and clears the
// field.
WardrobeCoreEdit wardrobeCoreEdit(WardrobePosterField field, const QString& text) {
  const QString value = text.trimmed();
  WardrobeCoreEdit edit;
  switch (field) {
    case WardrobePosterField::name:
      // The empty name still lands in the fields below, so a caller has to look at refusal before
      // it writes them.
      if (value.isEmpty()) edit.refusal = QStringLiteral("A name is required.");
      edit.fields.name = value;
      break;
    case WardrobePosterField::category: edit.fields.category = value; break;
    case WardrobePosterField::style: edit.fields.style = value; break;
    case WardrobePosterField::conceptText: edit.fields.description = value; break;
  }
  return edit;
}

QString wardrobeCoreTextOf(const WardrobePosterData& data, WardrobePosterField field) {
  switch (field) {
    case WardrobePosterField::name: return data.name;
    case WardrobePosterField::category: return data.category;
    case WardrobePosterField::style: return data.style;
    case WardrobePosterField::conceptText: return data.conceptText;
  }
  return {};
}

}  // namespace

// The inverse of coreKey, found by trying each field, so the two cannot drift apart. "concept"
// gives conceptText, and a document key such as "usage" gives none.
std::optional<WardrobePosterField> wardrobeCoreFieldOf(const QString& key) {
  for (const WardrobePosterField field : {WardrobePosterField::name, WardrobePosterField::category,
                                          WardrobePosterField::style, WardrobePosterField::conceptText}) {
    if (WardrobePoster::coreKey(field) == key) return field;
  }
  return std::nullopt;
}

// None means that there is no row; a row whose field is blank gives an empty text instead. The
// mapping from columns to fields must match dataOf, or this text would not compare with what the
// sheet showed.
std::optional<QString> storedWardrobeCoreText(ProjectDatabase& database, const QString& assetId,
                                              WardrobePosterField field) {
  const std::optional<db::Wardrobe> row = database.wardrobeDao().getWardrobe(assetId);
  if (!row) return std::nullopt;
  WardrobePosterData data;
  data.name = row->name();
  data.category = row->category();
  data.style = row->style();
  data.conceptText = row->description();
  return wardrobeCoreTextOf(data, field);
}

void storeWardrobeCoreText(ProjectDatabase& database, const QString& assetId, WardrobePosterField field,
                           const QString& text, const DateTime& at) {
  const WardrobeCoreEdit edit = wardrobeCoreEdit(field, text);
  // Thrown before the database is touched, so a refused text leaves the row as it was.
  if (edit.refusal) throw ArgumentError(*edit.refusal);
  database.wardrobeDao().updatePosterFields(assetId, edit.fields, at);
}

void saveWardrobeCore(ProviderContainer& providers, QWidget* anchor, const QString& assetId, WardrobePosterField field,
                      const QString& text, std::optional<QString> stored) {
  // Used only for its refusal. The write below checks and trims the raw text again through
  // storeWardrobeCoreText, so both paths follow the same rules.
  const WardrobeCoreEdit edit = wardrobeCoreEdit(field, text);
  // Captures copies, because the write may run after this call, when the caller's references could
  // be gone.
  const auto write = [assetId, field, text](ProjectDatabase& database, const DateTime& at) {
    storeWardrobeCoreText(database, assetId, field, text, at);
  };
  // Runs once the write has landed, maybe after this call.
  const auto refresh = [container = &providers, assetId](const QString& projectId) {
    // The item's own views are keyed by asset, the explorer's list by project. The list has to be
    // reloaded as well, since it would otherwise keep the values from before the edit.
    container->invalidate(wardrobeWorkspaceProvider(assetId));
    container->invalidate(wardrobeInspectorProvider(assetId));
    container->invalidate(wardrobeExplorerProvider(projectId));
  };
  const SheetCoreEdit core{posterCoreTarget(assetId, WardrobePoster::coreKey(field)), std::move(stored), text};
  saveSheetCore(providers, anchor, core, edit.refusal, QStringLiteral("Wardrobe update failed: "), write, refresh);
}

// The watcher's callback runs refresh, which uses m_poster without a null test. The first
// refreshNow therefore stands at the very end, once the sheet exists.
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
      .core =
          [container, id, this](WardrobePosterField field, const QString& text) {
            // Read when the edit is committed, not when the callback is made, so it reflects the
            // latest setWardrobe. It stays none while no item is loaded, which differs from an
            // empty stored text.
            std::optional<QString> stored;
            if (m_wardrobe) stored = wardrobeCoreTextOf(dataOf(m_wardrobe, PosterDocument::empty()), field);
            saveWardrobeCore(*container, this, id, field, text, std::move(stored));
          },
      // Plain launch: the poster actions show their own failure notice.
      .field = [actions](const QString& key, const QString& text) { async::launch(actions->setField(key, text)); },
      .pick = [actions](const QString& slot) { async::launch(actions->pickImage(slot)); },
      .clear = [actions](const QString& slot) { async::launch(actions->clearImage(slot)); },
  };
  // Starts with an empty document; the refresh at the end of the constructor supplies the watched
  // one. Adding the sheet to the layout makes it a child of this view, which then owns it.
  m_poster = new WardrobePoster(dataOf(m_wardrobe, PosterDocument::empty()), std::move(callbacks));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_poster);
  m_watcher->refreshNow();
}

WardrobePosterView::~WardrobePosterView() = default;

void WardrobePosterView::setWardrobe(std::optional<WardrobeModel> wardrobe) {
  // An equal item changes nothing on the sheet, so it is not handed its values again.
  if (wardrobe == m_wardrobe) return;
  m_wardrobe = std::move(wardrobe);
  m_watcher->refreshNow();
}

void WardrobePosterView::refresh() {
  const AsyncValue<PosterDocument> document = m_watcher->watch(posterDocumentProvider(m_assetId));
  // Points into the local document above, which has to stay alive until setData returns. It is
  // null while there is no value, and the item's own texts are then shown over an empty document.
  const PosterDocument* value = document.valueOrNull();
  m_poster->setData(dataOf(m_wardrobe, value != nullptr ? *value : PosterDocument::empty()));
}

}  // namespace zelk
