/*
 * Joins the loaded weapon and its poster document into one WeaponPosterData and feeds it to a
 * WeaponPoster widget. Data arrives by two paths, setWeapon() from the owner and the watched
 * document, and both end in refresh(), which hands the sheet a complete new value. Edits leave
 * through the callbacks set in the constructor: core fields go to saveWeaponCore(), document texts
 * and pictures to the shared PosterActions.
 */
#include "features/weapon/presentation/weapon_poster_view.h"

#include "core/async/launch.h"
#include "core/state/provider_watcher.h"
#include "database/project/daos/weapon_dao.h"
#include "database/project/project_database.h"
#include "features/inspector/application/inspector_providers.h"
#include "features/poster/application/poster_providers.h"
#include "features/poster/presentation/poster_actions.h"
#include "features/production_assets/presentation/sheet_core_save.h"
#include "features/weapon/application/weapon_core_texts.h"
#include "features/weapon/application/weapon_workspace_providers.h"
#include "features/weapon/presentation/weapon_poster.h"
#include "features/workspace_contract/application/explorer_list_providers.h"

#include <QVBoxLayout>

namespace zelk {

namespace {

QString weaponCoreTextOf(const WeaponPosterData& data, WeaponPosterField field) {
  switch (field) {
    case WeaponPosterField::name: return data.name;
    case WeaponPosterField::type: return data.type;
    case WeaponPosterField::conceptText: return data.conceptText;
    case WeaponPosterField::length: return data.length;
  }
  // Reached only by a value outside the enumerators; with no default case, a compiler can warn
  // when a new field is not handled.
  return {};
}

// Without a weapon the four core texts stay empty, but the document is still carried over.
WeaponPosterData dataOf(const std::optional<WeaponModel>& weapon, const PosterDocument& document) {
  WeaponPosterData data;
  if (weapon) {
    data.name = weapon->name;
    data.type = weapon->weaponType;
    data.conceptText = weapon->description;
    // Formatted here, so the stored text passed along with an edit has the same form as the one on
    // the sheet.
    data.length = formatWeaponLength(weapon->lengthMm);
  }
  data.poster = document;
  return data;
}

}  // namespace

void saveWeaponCore(ProviderContainer& providers, QWidget* anchor, const QString& assetId, WeaponPosterField field,
                    const QString& text, std::optional<QString> stored) {
  const WeaponPosterEdit edit = weaponPosterEdit(field, text);
  // Holds copies, because the write may run after the caller's strings are gone.
  const auto write = [assetId, field, text](ProjectDatabase& database, const DateTime& at) {
    storeWeaponCoreText(database, assetId, field, text, at);
  };
  // Runs once the write has landed, maybe after this call.
  const auto refresh = [container = &providers, assetId](const QString& projectId) {
    // The container is held by pointer, so it must outlive a pending write. Only the explorer list
    // is keyed by project, hence the id handed in.
    container->invalidate(weaponWorkspaceProvider(assetId));
    container->invalidate(weaponInspectorProvider(assetId));
    container->invalidate(weaponExplorerProvider(projectId));
  };
  const SheetCoreEdit core{posterCoreTarget(assetId, weaponCoreKey(field)), std::move(stored), text};
  saveSheetCore(providers, anchor, core, edit.error, QStringLiteral("Weapon update failed: "), write, refresh);
}

WeaponPosterView::WeaponPosterView(ProviderContainer& providers, QString assetId, std::optional<WeaponModel> weapon,
                                   QWidget* parent)
    : QWidget(parent),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_assetId(std::move(assetId)),
      m_weapon(std::move(weapon)) {
  setObjectName(QStringLiteral("weapon-overview-poster"));
  m_actions = std::make_shared<PosterActions>(providers, this, m_assetId);
  // Shared with the callbacks: an edit may finish after this view is gone.
  const std::shared_ptr<PosterActions> actions = m_actions;
  ProviderContainer* container = &providers;
  const QString id = m_assetId;
  WeaponPoster::Callbacks callbacks{
      .core =
          [container, id, this](WeaponPosterField field, const QString& text) {
            std::optional<QString> stored;
            // Read at the time of the edit, so a weapon set later counts. No weapon leaves
            // `stored` unset, whereas a weapon with an empty type yields an empty string.
            if (m_weapon) stored = weaponCoreTextOf(dataOf(m_weapon, PosterDocument::empty()), field);
            saveWeaponCore(*container, this, id, field, text, std::move(stored));
          },
      // Plain launch: the poster actions show their own failure notice.
      .field = [actions](const QString& key, const QString& text) { async::launch(actions->setField(key, text)); },
      .pick = [actions](const QString& slot) { async::launch(actions->pickImage(slot)); },
      .clear = [actions](const QString& slot) { async::launch(actions->clearImage(slot)); },
  };
  m_poster = new WeaponPoster(dataOf(m_weapon, PosterDocument::empty()), std::move(callbacks));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_poster);
  // Has to follow the creation of the sheet: refresh() uses m_poster without a null check.
  m_watcher->refreshNow();
}

WeaponPosterView::~WeaponPosterView() = default;

void WeaponPosterView::setWeapon(std::optional<WeaponModel> weapon) {
  // An equal weapon leaves the sheet untouched.
  if (weapon == m_weapon) return;
  m_weapon = std::move(weapon);
  m_watcher->refreshNow();
}

void WeaponPosterView::refresh() {
  const AsyncValue<PosterDocument> document = m_watcher->watch(posterDocumentProvider(m_assetId));
  // While the document has no value the empty one stands in, so the core texts need not wait for
  // it.
  const PosterDocument* value = document.valueOrNull();
  m_poster->setData(dataOf(m_weapon, value != nullptr ? *value : PosterDocument::empty()));
}

}  // namespace zelk
