#include "app/bootstrap/app_kept_edit_kinds.h"

#include "core/domain/asset_type.h"
#include "core/errors.h"
#include "core/platform/file_system.h"
#include "core/time/project_clock_provider.h"
#include "database/project/daos/wardrobe_dao.h"
#include "database/project/daos/weapon_dao.h"
#include "database/project/daos/asset_dao.h"
#include "database/project/project_database.h"
#include "features/character/application/character_identity_actions.h"
#include "features/character/application/character_providers.h"
#include "features/character/data/character_repository.h"
#include "features/poster/application/poster_providers.h"
#include "features/inspector/application/inspector_providers.h"
#include "features/wardrobe/application/wardrobe_workspace_providers.h"
#include "features/wardrobe/presentation/wardrobe_poster_view.h"
#include "features/weapon/application/weapon_core_texts.h"
#include "features/weapon/application/weapon_workspace_providers.h"
#include "features/workspace_contract/application/explorer_list_providers.h"
#include "project_store/persistence/kept_edits_waiting.h"
#include "project_store/persistence/project_session.h"
#include "project_store/selection/selection_controller.h"

namespace zelk {

namespace {

const QString kPosterPrefix = QStringLiteral("poster/");
const QString kNotesPrefix = QStringLiteral("character-notes/");
const QString kSheetCorePrefix = QStringLiteral("poster-core/");

// "poster/<asset>/<field>": the asset id may hold "/", a field key does not.
struct PosterTarget {
  QString assetId;
  QString key;
};

PosterTarget posterTargetOf(const QString& target) {
  const QString rest = target.mid(kPosterPrefix.size());
  const qsizetype split = rest.lastIndexOf(QLatin1Char('/'));
  if (split <= 0) return {rest, QString()};
  return {rest.left(split), rest.mid(split + 1)};
}

std::optional<db::Asset> assetOf(const ProjectSession& session, const QString& assetId) {
  return AssetDao(session.database()).getById(assetId);
}

// The asset's name in quotes, or plain words when it has none (or is gone):
// its id means nothing to the user.
QString assetNamed(const ProjectSession& session, const QString& assetId, const QString& unnamed) {
  const std::optional<db::Asset> asset = assetOf(session, assetId);
  if (!asset || asset->name().trimmed().isEmpty()) return unnamed;
  return QStringLiteral("\u201C%1\u201D").arg(asset->name());
}

bool selectAsset(const Ref& ref, const ProjectSession& session, const QString& assetId) {
  const std::optional<db::Asset> asset = assetOf(session, assetId);
  if (!asset) return false;
  const std::optional<AssetType> type = assetTypeFromName(asset->type());
  if (!type) return false;
  ref.notifier(selectionProvider)->select(SelectionModel{assetId, *type, session.manifest().projectId()});
  return true;
}

QCoro::Task<std::optional<QString>> readPosterField(Ref ref, std::shared_ptr<ProjectSession> session, QString target) {
  const PosterTarget poster = posterTargetOf(target);
  const std::shared_ptr<AssetPosterStore> store = ref.read(assetPosterStoreProvider);
  if (!store) throw StateError(QStringLiteral("No project is open."));
  // A poster whose owner and document are both gone was deleted.
  if (!assetOf(*session, poster.assetId) && !fs::exists(store->documentFile(poster.assetId))) co_return std::nullopt;
  const PosterDocument document = co_await store->read(poster.assetId);
  co_return document.field(poster.key).value_or(QString());
}

QCoro::Task<void> storePosterField(Ref ref, std::shared_ptr<ProjectSession> session, QString target, QString text) {
  const PosterTarget poster = posterTargetOf(target);
  const std::shared_ptr<AssetPosterStore> store = ref.read(assetPosterStoreProvider);
  if (!store) throw StateError(QStringLiteral("No project is open."));
  if (!assetOf(*session, poster.assetId) && !fs::exists(store->documentFile(poster.assetId))) {
    throw StateError(QStringLiteral("The poster no longer exists"));
  }
  co_await store->setField(poster.assetId, poster.key, text);
  ref.invalidate(posterDocumentProvider(poster.assetId));
}

QCoro::Task<std::optional<QString>> readNotes(Ref ref, std::shared_ptr<ProjectSession> session, QString target) {
  CharacterRepository characters(session->database(), session->manifest().projectId(), session->package().root(),
                                 *ref.read(projectClockProvider));
  const std::optional<CharacterIdentityProfile> profile = characters.getIdentity(target.mid(kNotesPrefix.size()));
  if (!profile) co_return std::nullopt;
  co_return profile->notes;
}

QCoro::Task<void> storeNotes(Ref ref, std::shared_ptr<ProjectSession> session, QString target, QString text) {
  const QString characterId = target.mid(kNotesPrefix.size());
  co_await storeCharacterNotes(session, ref.read(projectClockProvider), characterId, std::move(text));
  ref.invalidate(characterIdentityProvider(characterId));
}

// "poster-core/<asset>/<core key>": a value of the asset's own row that its
// sheet shows, read and written as the sheet does.
struct SheetCore {
  std::function<std::optional<QString>(ProjectDatabase&)> read;
  std::function<void(ProjectDatabase&, const QString& text, const DateTime& at)> store;
  // Has the asset's views read the row again.
  std::function<void(const Ref&, const QString& projectId)> refresh;
};

std::optional<SheetCore> sheetCoreOf(const ProjectSession& session, const QString& target) {
  const QString rest = target.mid(kSheetCorePrefix.size());
  const qsizetype split = rest.lastIndexOf(QLatin1Char('/'));
  if (split <= 0) return std::nullopt;
  const QString assetId = rest.left(split);
  const QString key = rest.mid(split + 1);
  const std::optional<db::Asset> asset = assetOf(session, assetId);
  if (!asset) return std::nullopt;
  if (asset->type() == QStringLiteral("weapon")) {
    const std::optional<WeaponPosterField> field = weaponCoreFieldOf(key);
    if (!field) return std::nullopt;
    return SheetCore{[assetId, field = *field](ProjectDatabase& database) {
                       return storedWeaponCoreText(database, assetId, field);
                     },
                     [assetId, field = *field](ProjectDatabase& database, const QString& text, const DateTime& at) {
                       storeWeaponCoreText(database, assetId, field, text, at);
                     },
                     [assetId](const Ref& ref, const QString& projectId) {
                       ref.invalidate(weaponWorkspaceProvider(assetId));
                       ref.invalidate(weaponInspectorProvider(assetId));
                       ref.invalidate(weaponExplorerProvider(projectId));
                     }};
  }
  if (asset->type() == QStringLiteral("wardrobe")) {
    const std::optional<WardrobePosterField> field = wardrobeCoreFieldOf(key);
    if (!field) return std::nullopt;
    return SheetCore{[assetId, field = *field](ProjectDatabase& database) {
                       return storedWardrobeCoreText(database, assetId, field);
                     },
                     [assetId, field = *field](ProjectDatabase& database, const QString& text, const DateTime& at) {
                       storeWardrobeCoreText(database, assetId, field, text, at);
                     },
                     [assetId](const Ref& ref, const QString& projectId) {
                       ref.invalidate(wardrobeWorkspaceProvider(assetId));
                       ref.invalidate(wardrobeInspectorProvider(assetId));
                       ref.invalidate(wardrobeExplorerProvider(projectId));
                     }};
  }
  return std::nullopt;
}

QString sheetCoreAssetId(const QString& target) {
  const QString rest = target.mid(kSheetCorePrefix.size());
  return rest.left(std::max<qsizetype>(0, rest.lastIndexOf(QLatin1Char('/'))));
}

QCoro::Task<std::optional<QString>> readSheetCore(Ref, std::shared_ptr<ProjectSession> session, QString target) {
  const std::optional<SheetCore> core = sheetCoreOf(*session, target);
  if (!core) co_return std::nullopt;
  co_return core->read(session->database());
}

QCoro::Task<void> storeSheetCore(Ref ref, std::shared_ptr<ProjectSession> session, QString target, QString text) {
  const std::optional<SheetCore> core = sheetCoreOf(*session, target);
  if (!core) throw StateError(QStringLiteral("The asset no longer exists"));
  core->store(session->database(), text, ref.read(projectClockProvider)->now());
  core->refresh(ref, session->manifest().projectId());
  co_return;
}

}  // namespace

std::vector<KeptEditKind> appKeptEditKinds() {
  KeptEditKind poster{
      .prefix = kPosterPrefix,
      .read = readPosterField,
      .store = storePosterField,
      .describe =
          [](const ProjectSession& session, const QString& target) {
            const PosterTarget parts = posterTargetOf(target);
            return QStringLiteral("the poster of %1, %2")
                .arg(assetNamed(session, parts.assetId, QStringLiteral("an asset")), parts.key);
          },
      .open = [](Ref ref, const ProjectSession& session,
                 const QString& target) { return selectAsset(ref, session, posterTargetOf(target).assetId); },
  };
  KeptEditKind notes{
      .prefix = kNotesPrefix,
      .read = readNotes,
      .store = storeNotes,
      .describe =
          [](const ProjectSession& session, const QString& target) {
            return QStringLiteral("the private notes of %1")
                .arg(assetNamed(session, target.mid(kNotesPrefix.size()), QStringLiteral("a character")));
          },
      .open = [](Ref ref, const ProjectSession& session,
                 const QString& target) { return selectAsset(ref, session, target.mid(kNotesPrefix.size())); },
  };
  KeptEditKind sheetCore{
      .prefix = kSheetCorePrefix,
      .read = readSheetCore,
      .store = storeSheetCore,
      .describe =
          [](const ProjectSession& session, const QString& target) {
            const QString rest = target.mid(kSheetCorePrefix.size());
            return QStringLiteral("the sheet of %1, %2")
                .arg(assetNamed(session, sheetCoreAssetId(target), QStringLiteral("an asset")),
                     rest.mid(rest.lastIndexOf(QLatin1Char('/')) + 1));
          },
      .open = [](Ref ref, const ProjectSession& session,
                 const QString& target) { return selectAsset(ref, session, sheetCoreAssetId(target)); },
  };
  return {std::move(poster), std::move(notes), std::move(sheetCore)};
}

ProviderOverride appKeptEditKindsOverride() {
  return keptEditKindsProvider.overrideWith([](Ref) { return appKeptEditKinds(); });
}

}  // namespace zelk
