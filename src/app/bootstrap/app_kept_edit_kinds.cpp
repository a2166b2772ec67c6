/*
 * Defines five kinds of kept edit: poster fields, character notes, specification columns, scene
 * drafts and the core values shown on an asset's sheet. Each kind bundles functions that work on a
 * target string, made of a prefix, an id and, for three kinds, a field key. The functions parse
 * the target and look its owner up anew on each call, since the owner may be gone by then. Reads
 * answer nullopt for a missing owner and an empty text for a poster field, specification column or
 * draft without a value. Stores, except the draft's, then invalidate the providers that show the
 * value.
 */
#include "app/bootstrap/app_kept_edit_kinds.h"

#include "core/domain/asset_type.h"
#include "core/errors.h"
#include "core/platform/file_system.h"
#include "core/time/clock.h"
#include "core/time/project_clock_provider.h"
#include "database/project/daos/asset_dao.h"
#include "database/project/daos/wardrobe_dao.h"
#include "database/project/daos/weapon_dao.h"
#include "database/project/project_database.h"
#include "database/sql/fold_gate_pass.h"
#include "features/character/application/character_identity_actions.h"
#include "features/character/application/character_providers.h"
#include "features/character/application/lore_link_retargeting.h"
#include "features/character/data/character_repository.h"
#include "features/inspector/application/inspector_providers.h"
#include "features/poster/application/poster_providers.h"
#include "features/production_assets/application/supporting_asset_profile_provider.h"
#include "features/production_assets/data/supporting_asset_writes.h"
#include "features/production_assets/domain/supporting_asset_kind.h"
#include "features/story/data/story_repository_impl.h"
#include "features/wardrobe/application/wardrobe_workspace_providers.h"
#include "features/wardrobe/presentation/wardrobe_poster_view.h"
#include "features/weapon/application/weapon_core_texts.h"
#include "features/weapon/application/weapon_workspace_providers.h"
#include "features/workspace_contract/application/explorer_list_providers.h"
#include "project_store/persistence/kept_edits_waiting.h"
#include "project_store/persistence/project_session.h"
#include "project_store/selection/selection_controller.h"

#include <array>

namespace zelk {

namespace {

// The functions below cut a prefix off by its length and do not check that it is there. The
// closing slash belongs to the prefix: "poster-core/w1/name" does not begin with "poster/", so the
// two poster kinds stay apart.
const QString kPosterPrefix = QStringLiteral("poster/");
const QString kNotesPrefix = QStringLiteral("character-notes/");
const QString kSpecificationPrefix = QStringLiteral("supporting-specification/");
const QString kDraftPrefix = QStringLiteral("scene-draft/");
const QString kSheetCorePrefix = QStringLiteral("poster-core/");

// "<prefix><asset>/<field>": the asset id may hold "/", a field key does not.
struct FieldTarget {
  QString assetId;
  // Empty when the target had no slash with an id in front of it.
  QString key;
};

FieldTarget fieldTargetOf(const QString& prefix, const QString& target) {
  const QString rest = target.mid(prefix.size());
  // The last slash is the split, because ids may hold slashes themselves: "poster/a/b/title"
  // leaves "a/b/title", which gives the asset "a/b" and the key "title".
  const qsizetype split = rest.lastIndexOf(QLatin1Char('/'));
  // No slash gives -1 and a leading slash gives 0. Neither leaves an id in front, so the whole
  // rest is taken as the id.
  if (split <= 0) return {rest, QString()};
  return {rest.left(split), rest.mid(split + 1)};
}

FieldTarget posterTargetOf(const QString& target) { return fieldTargetOf(kPosterPrefix, target); }

// A field's key in words ("visualNotes", "members.2.notes" → "Visual notes",
// "Members 2 notes"): the key itself means nothing to the user.
QString fieldInWords(const QString& key) {
  QString words;
  for (qsizetype i = 0; i < key.size(); ++i) {
    const QChar c = key.at(i);
    const QChar before = i > 0 ? key.at(i - 1) : QChar();
    if (c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-')) {
      words += QLatin1Char(' ');
    } else if (i > 0 && ((c.isUpper() && before.isLower()) || (c.isDigit() != before.isDigit() && before.isLetterOrNumber()))) {
      // A word starts at a capital after a small letter and where letters and digits meet, so
      // "page2Title" becomes "page 2 title". Capitals in a row stay one word: "baseURL" becomes
      // "base url". A digit after a separator adds no second space, as a separator is neither
      // letter nor number.
      words += QLatin1Char(' ');
      words += c.toLower();
    } else {
      words += c.toLower();
    }
  }
  // Joins the double spaces that a key like "a__b" leaves and trims the ends. A key of separators
  // alone ends up empty here and must return before words[0] is touched.
  words = words.simplified();
  if (words.isEmpty()) return QStringLiteral("A field");
  words[0] = words.at(0).toUpper();
  return words;
}

std::optional<db::Asset> assetOf(const ProjectSession& session, const QString& assetId) {
  return AssetDao(session.database()).getById(assetId);
}

// The asset's name in quotes, or plain words when it has none (or is gone):
// its id means nothing to the user.
QString assetNamed(const ProjectSession& session, const QString& assetId, const QString& unnamed) {
  const std::optional<db::Asset> asset = assetOf(session, assetId);
  // A name of blanks alone counts as no name, so the user never sees empty quotes.
  if (!asset || asset->name().trimmed().isEmpty()) return unnamed;
  return QStringLiteral("\u201C%1\u201D").arg(asset->name());
}

// Makes the asset the current selection. Returns false, with the selection left as it was, when
// the asset has no row or its stored type name is not a known AssetType. That includes posters
// without an asset row, such as the project's own.
bool selectAsset(const Ref& ref, const ProjectSession& session, const QString& assetId) {
  const std::optional<db::Asset> asset = assetOf(session, assetId);
  if (!asset) return false;
  const std::optional<AssetType> type = assetTypeFromName(asset->type());
  if (!type) return false;
  ref.notifier(selectionProvider)->select(SelectionModel{assetId, *type, session.manifest().projectId()});
  return true;
}

QString posterNamed(const ProjectSession& session, const QString& assetId) {
  // Checked before the asset lookup because the project's poster has no asset row and would
  // otherwise be called just "a poster".
  if (assetId == session.manifest().projectId()) return QStringLiteral("the project\u2019s poster");
  const std::optional<db::Asset> asset = assetOf(session, assetId);
  if (!asset) return QStringLiteral("a poster");
  return QStringLiteral("the poster of %1").arg(assetNamed(session, assetId, QStringLiteral("an unnamed asset")));
}

// The project's own poster and the world's posters have no asset row: only
// a poster with neither its owner nor its document was deleted.
bool posterExists(const ProjectSession& session, const AssetPosterStore& store, const QString& assetId) {
  // The project's poster counts as existing even before its document file is written. The file is
  // looked for last, only when neither the project id nor an asset row has settled the question.
  return assetId == session.manifest().projectId() || assetOf(session, assetId) ||
         fs::exists(store.documentFile(assetId));
}

// The parameters of this and the other coroutines here are values, not references: the body may go
// on after the caller's arguments are gone, and the shared pointer keeps the session alive until
// then.
QCoro::Task<std::optional<QString>> readPosterField(Ref ref, std::shared_ptr<ProjectSession> session, QString target) {
  const FieldTarget poster = posterTargetOf(target);
  const std::shared_ptr<AssetPosterStore> store = ref.read(assetPosterStoreProvider);
  // A missing store is an error and not nullopt, since nullopt would say that the poster is gone.
  if (!store) throw StateError(QStringLiteral("No project is open."));
  if (!posterExists(*session, *store, poster.assetId)) co_return std::nullopt;
  const PosterDocument document = co_await store->read(poster.assetId);
  // The poster exists at this point, so a field it does not hold reads as an empty text, not as
  // nullopt.
  co_return document.field(poster.key).value_or(QString());
}

QCoro::Task<void> storePosterField(Ref ref, std::shared_ptr<ProjectSession> session, QString target, QString text) {
  const FieldTarget poster = posterTargetOf(target);
  const std::shared_ptr<AssetPosterStore> store = ref.read(assetPosterStoreProvider);
  if (!store) throw StateError(QStringLiteral("No project is open."));
  // Without this check, storing would go on for a poster whose owner and document are both gone.
  if (!posterExists(*session, *store, poster.assetId)) throw StateError(QStringLiteral("The poster no longer exists"));
  co_await store->setField(poster.assetId, poster.key, text);
  // Comes after the awaited write, so that a view reading the document again finds the new text.
  // If the write throws, nothing is invalidated.
  ref.invalidate(posterDocumentProvider(poster.assetId));
}

QCoro::Task<std::optional<QString>> readNotes(Ref ref, std::shared_ptr<ProjectSession> session, QString target) {
  CharacterRepository characters(session->database(), session->manifest().projectId(), session->package().root(),
                                 *ref.read(projectClockProvider));
  const std::optional<CharacterIdentityProfile> profile = characters.getIdentity(target.mid(kNotesPrefix.size()));
  // The rest of the target is the character's id alone, with no field key. No identity for that id
  // means there are no notes to compare or show, hence nullopt.
  if (!profile) co_return std::nullopt;
  co_return profile->notes;
}

QCoro::Task<void> storeNotes(Ref ref, std::shared_ptr<ProjectSession> session, QString target, QString text) {
  const QString characterId = target.mid(kNotesPrefix.size());
  // Goes through the shared notes service rather than the repository that readNotes uses, and the
  // identity is invalidated only once that has finished.
  co_await storeCharacterNotes(session, ref.read(projectClockProvider), characterId, std::move(text));
  ref.invalidate(characterIdentityProvider(characterId));
}

// "supporting-specification/<asset>/<column>": one of the three columns of
// the asset's kind.
struct SpecificationField {
  db::Asset asset;
  // Position in the kind's list of fields and equally in the array of three texts, so both must
  // keep the same order.
  std::size_t index = 0;
};

// Finds the asset and which of its columns the target names. The result is nullopt when the asset
// is gone, when its type has no specification or when no column matches the key. Reading, storing
// and describing all start here, so they agree on which targets are valid.
std::optional<SpecificationField> specificationFieldOf(const ProjectSession& session, const QString& target) {
  const FieldTarget field = fieldTargetOf(kSpecificationPrefix, target);
  std::optional<db::Asset> asset = assetOf(session, field.assetId);
  // The type is tested before supportingSpecification is asked for it on the next line.
  if (!asset || !hasSupportingSpecification(asset->type())) return std::nullopt;
  const SupportingSpecification& specification = supportingSpecification(asset->type());
  for (std::size_t i = 0; i < specification.fields.size(); ++i) {
    if (specification.fields[i].column == field.key) return SpecificationField{std::move(*asset), i};
  }
  return std::nullopt;
}

// "poster-core/<asset>/<core key>": a value of the asset's own row that its
// sheet shows, read and written as the sheet does.
struct SheetCore {
  // Both functions get the database as an argument and hold only the asset id and the field,
  // copied, so they stay usable after sheetCoreOf has returned and across a suspension.
  std::function<std::optional<QString>(ProjectDatabase&)> read;
  std::function<void(ProjectDatabase&, const QString& text, const DateTime& at)> store;
  // Has the asset's views read the row again.
  std::function<void(const Ref&, const QString& projectId)> refresh;
};

// Picks the read, store and refresh functions by the asset's type. Only weapons and wardrobes are
// handled here; characters go through characterCoreOf first. Anything else, including a key that
// is not a core field of the type, gives nullopt.
std::optional<SheetCore> sheetCoreOf(const ProjectSession& session, const QString& target) {
  const QString rest = target.mid(kSheetCorePrefix.size());
  const qsizetype split = rest.lastIndexOf(QLatin1Char('/'));
  // Stricter than fieldTargetOf: a target without both an id and a slash is refused instead of
  // being taken as an id with an empty key.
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
                       // The value appears in three places: the weapon's workspace, its inspector
                       // and the project's explorer list. The first two are keyed by the asset,
                       // the list by the project, which is why refresh needs the project id.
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
                       // The same three views as for a weapon, in their wardrobe form; leaving one
                       // out would let it go on showing the old value.
                       ref.invalidate(wardrobeWorkspaceProvider(assetId));
                       ref.invalidate(wardrobeInspectorProvider(assetId));
                       ref.invalidate(wardrobeExplorerProvider(projectId));
                     }};
  }
  return std::nullopt;
}

// Returns the three texts in the order of the kind's fields, so a SpecificationField's index picks
// the right one.
std::array<QString, 3> storedSpecification(ProjectSession& session, const db::Asset& asset) {
  std::array<QString, 3> texts;
  const std::optional<db::SupportingAssetProfile> row = readSupportingAssetProfile(session.database(), asset.id());
  // An asset that has no profile row yet has three empty texts, which lets a first edit be stored
  // like any later one.
  if (!row) return texts;
  const SupportingSpecification& specification = supportingSpecification(asset.type());
  // The array's size sets the bound, so the kind's specification must have at least three fields.
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = supportingSpecificationValue(*row, specification.fields[i].column);
  return texts;
}

QCoro::Task<std::optional<QString>> readSpecification(Ref, std::shared_ptr<ProjectSession> session, QString target) {
  const std::optional<SpecificationField> field = specificationFieldOf(*session, target);
  if (!field) co_return std::nullopt;
  // The index comes from the same field list that storedSpecification walks, so it fits the array.
  co_return storedSpecification(*session, field->asset)[field->index];
}

QCoro::Task<void> storeSpecification(Ref ref, std::shared_ptr<ProjectSession> session, QString target, QString text) {
  const std::optional<SpecificationField> field = specificationFieldOf(*session, target);
  if (!field) throw StateError(QStringLiteral("The asset no longer exists"));
  {
    // The other two texts are read in the same turn as the write, so an
    // edit of theirs stored meanwhile is kept.
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(session->database());
    // Saving takes all three texts, although the edit changes one. With index 1 and stored texts
    // a, b, c, the row is saved as a, new, c. Reading them before the wait above could put back an
    // older a or c.
    std::array<QString, 3> texts = storedSpecification(*session, field->asset);
    texts[field->index] = std::move(text);
    saveSupportingSpecification(session->database(), field->asset.id(), field->asset.type(), texts);
  }
  // Runs after the block has ended and the pass is released, so views reading the profile again do
  // not do so while this edit still holds the gate.
  ref.invalidate(supportingAssetProfileProvider(field->asset.id()));
}

QString describeSpecification(const ProjectSession& session, const QString& target) {
  const std::optional<SpecificationField> field = specificationFieldOf(session, target);
  // The column's label and the asset's name both depend on the lookup, so a failed one leaves only
  // general words.
  if (!field) return QStringLiteral("A specification field of an asset");
  const QString label = supportingSpecification(field->asset.type()).fields[field->index].label;
  return QStringLiteral("%1 in the specification of %2")
      .arg(label, assetNamed(session, field->asset.id(), QStringLiteral("an unnamed asset")));
}

// A draft the journal refused waits here: its scene's draft row takes it.
QCoro::Task<std::optional<QString>> readDraft(Ref ref, std::shared_ptr<ProjectSession> session, QString target) {
  StoryRepositoryImpl story(session->database(), session->manifest().projectId(), *ref.read(projectClockProvider));
  const QString sceneId = target.mid(kDraftPrefix.size());
  // Tells a deleted scene, which gives nullopt, from a scene that merely has no draft, which gives
  // an empty text below.
  if (!story.getScene(sceneId)) co_return std::nullopt;
  co_return story.getSceneDraft(sceneId).value_or(QString());
}

QCoro::Task<void> storeDraft(Ref ref, std::shared_ptr<ProjectSession> session, QString target, QString text) {
  StoryRepositoryImpl story(session->database(), session->manifest().projectId(), *ref.read(projectClockProvider));
  const QString sceneId = target.mid(kDraftPrefix.size());
  // Checked before writing, so that no draft is stored for a scene that was deleted while the edit
  // waited.
  if (!story.getScene(sceneId)) throw StateError(QStringLiteral("The scene no longer exists"));
  co_await story.storeSceneDraft(sceneId, text);
}

QString describeDraft(const ProjectSession& session, const QString& target) {
  // Reads only: no time is taken.
  StoryRepositoryImpl story(session.database(), session.manifest().projectId(), SystemClock::instance());
  const std::optional<StorySceneNode> scene = story.getScene(target.mid(kDraftPrefix.size()));
  // A missing scene and a scene with a blank title get the same wording, as neither has a title
  // worth quoting.
  if (!scene || scene->title.trimmed().isEmpty()) return QStringLiteral("The draft of a scene");
  return QStringLiteral("The draft of the scene \u201C%1\u201D").arg(scene->title);
}

QString sheetCoreAssetId(const QString& target) {
  const QString rest = target.mid(kSheetCorePrefix.size());
  // Without a slash lastIndexOf gives -1, and left(-1) would return the whole string. The lower
  // bound of 0 makes the id empty instead, while "a/b/name" gives "a/b".
  return rest.left(std::max<qsizetype>(0, rest.lastIndexOf(QLatin1Char('/'))));
}

// A character's poster values are its identity's, read and stored as its
// poster does.
std::optional<CharacterPosterField> characterCoreOf(const ProjectSession& session, const FieldTarget& core) {
  const std::optional<db::Asset> asset = assetOf(session, core.assetId);
  // Nullopt here means either another type of asset or a character key that is not a poster field.
  // Callers then try sheetCoreOf, which has no branch for characters, so an unknown character key
  // ends as not found.
  if (!asset || asset->type() != QStringLiteral("character")) return std::nullopt;
  return characterPosterFieldOf(core.key);
}

QCoro::Task<std::optional<QString>> readSheetCore(Ref ref, std::shared_ptr<ProjectSession> session, QString target) {
  const FieldTarget character = fieldTargetOf(kSheetCorePrefix, target);
  // Characters come first because their values are read from the character model through the
  // repository, not by the row functions that a SheetCore holds.
  if (const std::optional<CharacterPosterField> field = characterCoreOf(*session, character)) {
    CharacterRepository characters(session->database(), session->manifest().projectId(), session->package().root(),
                                   *ref.read(projectClockProvider));
    const std::optional<CharacterModel> stored = characters.getCharacter(character.assetId);
    if (!stored) co_return std::nullopt;
    co_return characterPosterText(*stored, *field);
  }
  const std::optional<SheetCore> core = sheetCoreOf(*session, target);
  if (!core) co_return std::nullopt;
  // The result is passed on as it is, so the weapon or wardrobe reader itself decides between an
  // empty text and nullopt.
  co_return core->read(session->database());
}

QCoro::Task<void> storeSheetCore(Ref ref, std::shared_ptr<ProjectSession> session, QString target, QString text) {
  const FieldTarget character = fieldTargetOf(kSheetCorePrefix, target);
  if (const std::optional<CharacterPosterField> field = characterCoreOf(*session, character)) {
    // Copied before the wait, because the controller's invalidation after it needs the project id.
    const QString projectId = session->manifest().projectId();
    // Also hands over the lore-link service, which the weapon and wardrobe path below does not
    // use.
    co_await storeCharacterPosterText(session, ref.read(projectClockProvider), ref.read(loreLinkRetargetingProvider),
                                      character.assetId, *field, std::move(text));
    // Refreshes the character's own workspace and the project-wide controller, then returns, so
    // the SheetCore path below is not run for a character.
    ref.invalidate(characterWorkspaceProvider(character.assetId));
    ref.invalidate(characterControllerProvider(projectId));
    co_return;
  }
  const std::optional<SheetCore> core = sheetCoreOf(*session, target);
  if (!core) throw StateError(QStringLiteral("The asset no longer exists"));
  {
    // The pass is held until the block ends, so it covers the whole write, which has no further
    // wait in it.
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(session->database());
    // The clock is read after the gate has let this edit through, so the time stored is that of
    // the write and not of the moment the wait began.
    core->store(session->database(), text, ref.read(projectClockProvider)->now());
  }
  // Outside the block, so the pass is already released when the views are told to read again.
  core->refresh(ref, session->manifest().projectId());
}

}  // namespace

// Pairs each prefix with the functions that understand its targets. A kind's functions must all
// parse the target in the same way, otherwise the user could be shown one asset while another is
// written. A further kind needs its own prefix here and an entry in the returned list.
std::vector<KeptEditKind> appKeptEditKinds() {
  KeptEditKind poster{
      .prefix = kPosterPrefix,
      .read = readPosterField,
      .store = storePosterField,
      .describe =
          [](const ProjectSession& session, const QString& target) {
            // For "poster/p1/visualNotes", where p1 is the project's id, the text reads "Visual
            // notes on the project’s poster".
            const FieldTarget parts = posterTargetOf(target);
            return QStringLiteral("%1 on %2").arg(fieldInWords(parts.key), posterNamed(session, parts.assetId));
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
            // Describes by id alone; a character that is unnamed or gone becomes "a character".
            return QStringLiteral("Private notes of %1")
                .arg(assetNamed(session, target.mid(kNotesPrefix.size()), QStringLiteral("a character")));
          },
      .open = [](Ref ref, const ProjectSession& session,
                 const QString& target) { return selectAsset(ref, session, target.mid(kNotesPrefix.size())); },
  };
  KeptEditKind specification{
      .prefix = kSpecificationPrefix,
      .read = readSpecification,
      .store = storeSpecification,
      .describe = describeSpecification,
      .open =
          [](Ref ref, const ProjectSession& session, const QString& target) {
            // The key is ignored: opening selects the asset, not the single column.
            return selectAsset(ref, session, fieldTargetOf(kSpecificationPrefix, target).assetId);
          },
  };
  // The only kind without an open action. The others open by selecting an asset, whereas this
  // target holds a scene's id.
  KeptEditKind draft{
      .prefix = kDraftPrefix,
      .read = readDraft,
      .store = storeDraft,
      .describe = describeDraft,
      .open = {},
  };
  KeptEditKind sheetCore{
      .prefix = kSheetCorePrefix,
      .read = readSheetCore,
      .store = storeSheetCore,
      .describe =
          [](const ProjectSession& session, const QString& target) {
            // The part after the last slash is the key, so "poster-core/w1/gripStyle" starts with
            // "Grip style". Without a slash, -1 + 1 = 0 takes the whole rest as the key.
            const QString rest = target.mid(kSheetCorePrefix.size());
            return QStringLiteral("%1 on the poster of %2")
                .arg(fieldInWords(rest.mid(rest.lastIndexOf(QLatin1Char('/')) + 1)),
                     assetNamed(session, sheetCoreAssetId(target), QStringLiteral("an asset")));
          },
      .open = [](Ref ref, const ProjectSession& session,
                 const QString& target) { return selectAsset(ref, session, sheetCoreAssetId(target)); },
  };
  // The kinds are moved into the initializer list, but the vector still copies them from it, as
  // its elements are const.
  return {std::move(poster), std::move(notes), std::move(specification), std::move(draft), std::move(sheetCore)};
}

ProviderOverride appKeptEditKindsOverride() {
  // The list is built inside the callback, not when the override is made, and needs nothing from
  // the Ref it is given.
  return keptEditKindsProvider.overrideWith([](Ref) { return appKeptEditKinds(); });
}

}  // namespace zelk
