/*
 * Maps character rows to domain values and back, and deletes a character in two steps: the rows in
 * one transaction, then the folder on a worker. With the rows gone first, an interruption between
 * the steps leaves only a folder, which the sweep at the end finds by comparing folder names with
 * the ids still in the database. Both rest on the folder under `assets/characters` being named by
 * the asset id. Row reads and writes go through the open database on the calling thread, while
 * file work is handed to `async::runOnWorker`.
 */
#include "features/character/data/character_repository.h"

#include "core/async/worker.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"
#include "core/time/clock.h"
#include "database/project/daos/asset_dao.h"
#include "database/project/daos/character_dao.h"
#include "database/project/daos/character_mode_dao.h"
#include "database/project/project_database.h"
#include "database/project/tables/assets.h"
#include "database/project/tables/character_identity_profiles.h"
#include "database/project/tables/characters.h"
#include "database/sql/result_row.h"
#include "database/sql/sliced_lookup.h"
#include "features/character/data/character_folder.h"
#include "features/narrative/data/narrative_assignment_repository.h"

#include <set>

namespace zelk {

namespace {

const QString kCharacterFoldersPath = QStringLiteral("assets/characters");

CharacterModel toModel(const db::Character& row) {
  // Filled by position, so the order must follow the fields of `CharacterModel`. Many neighbours
  // are plain texts, and swapping two of them would still compile.
  return CharacterModel{row.assetId(), row.projectId(), row.displayName(), row.alias(), row.biography(),
                        row.personality(), row.gender(), row.age(), row.heightCm(), row.hair(),
                        row.eyes(), row.skin(), row.voice()};
}

}  // namespace

std::vector<CharacterModel> CharacterRepository::getCharacters() {
  std::vector<CharacterModel> out;
  for (const db::Character& row : m_database->characterDao().getAllCharacters(m_projectId)) {
    out.push_back(toModel(row));
  }
  return out;
}

std::optional<CharacterModel> CharacterRepository::getCharacter(const QString& id) {
  const std::optional<db::Character> row = m_database->characterDao().getCharacter(id);
  if (!row) return std::nullopt;
  return toModel(*row);
}

void CharacterRepository::updateCharacter(const CharacterModel& model) {
  // The display name is stored twice, in the character row and as the asset's name. One
  // transaction keeps the two from drifting apart.
  m_database->transaction([&] {
    const int changed = m_database->update(
        db::CharactersCompanion{.assetId = model.assetId,
                                .projectId = model.projectId,
                                .displayName = model.displayName,
                                .alias = model.alias,
                                .biography = model.biography,
                                .personality = model.personality,
                                .gender = model.gender,
                                .age = model.age,
                                .heightCm = model.heightCm,
                                .hair = model.hair,
                                .eyes = model.eyes,
                                .skin = model.skin,
                                .voice = model.voice},
        db::CharactersTable::assetId.equals(model.assetId));
    // No row matched the id, so the asset is left alone too, even if one with that id exists.
    if (changed == 0) return;
    m_database->update(db::AssetsCompanion{.name = model.displayName, .updatedAt = m_clock.now()},
                      db::AssetsTable::id.equals(model.assetId));
  });
}

std::optional<CharacterIdentityProfile> CharacterRepository::getIdentity(const QString& id) {
  const std::optional<db::CharacterIdentityProfileRow> row = m_database->characterDao().getIdentity(id);
  if (!row) return std::nullopt;
  // By position again: the lock flags are all bools, so an order differing from
  // `CharacterIdentityProfile` would mix up locks without a compile error.
  return CharacterIdentityProfile{row->characterId(), row->faceLock(),   row->hairLock(),
                                  row->bodyLock(),    row->colorLock(),  row->outfitLock(),
                                  row->weaponLock(),  row->accessoryLock(), row->notes()};
}

void CharacterRepository::updateIdentity(const CharacterIdentityProfile& profile) {
  m_database->characterDao().updateIdentity(db::CharacterIdentityProfilesCompanion{
      .characterId = profile.characterId,
      .faceLock = profile.faceLock,
      .hairLock = profile.hairLock,
      .bodyLock = profile.bodyLock,
      .colorLock = profile.colorLock,
      .outfitLock = profile.outfitLock,
      .weaponLock = profile.weaponLock,
      .accessoryLock = profile.accessoryLock,
      .notes = profile.notes});
}

std::vector<CharacterReference> CharacterRepository::getReferences(const QString& id) {
  std::vector<CharacterReference> out;
  for (const db::CharacterReferenceRow& row : m_database->characterDao().getReferences(id)) {
    out.push_back(CharacterReference{row.id()});
  }
  return out;
}

QStringList CharacterRepository::getTags(const QString& id) { return m_database->assetDao().getTags(id); }

// Reads one row for each layer and copies it into a state of its own, so a fact of one layer never
// shows up in another.
CharacterScopeStates CharacterRepository::getScopeStates(const QString& id) {
  CharacterDao& dao = m_database->characterDao();
  CharacterScopeState canonical;
  // Without a row the optionals stay unset and the layer equals `CharacterScopeState::empty()`.
  // The same holds for the two lookups below.
  if (const auto row = dao.getCanonicalScope(id)) {
    canonical.identity = row->identity();
    canonical.baseVoice = row->baseVoice();
    canonical.baseVisualProfile = row->baseVisualProfile();
    canonical.baseRelationReferences = row->baseRelationReferences();
  }
  CharacterScopeState timeline;
  if (const auto row = dao.getUniverseTimelineScope(id)) {
    timeline.alternateHistory = row->alternateHistory();
    timeline.alternateRelationships = row->alternateRelationships();
    timeline.eraSpecificFacts = row->eraSpecificFacts();
  }
  CharacterScopeState novel;
  if (const auto row = dao.getNovelScope(id)) {
    novel.role = row->role();
    novel.arc = row->arc();
    novel.currentLocation = row->currentLocation();
    novel.currentAge = row->currentAge();
    novel.currentStatus = row->currentStatus();
    novel.scenePov = row->scenePov();
    novel.novelRelationState = row->novelRelationState();
  }
  return {{CharacterScopeLayer::canonical, canonical},
          {CharacterScopeLayer::universeTimeline, timeline},
          {CharacterScopeLayer::novelSpecific, novel}};
}

void CharacterRepository::deleteCharacterRows(const QString& id) {
  // References, scopes, modes, asset data and narrative assignments go in the same transaction as
  // the character and its asset, so a delete is not left half done. A new table keyed by the
  // character needs its own line here.
  m_database->transaction([&] {
    m_database->characterDao().removeCharacterReferences(id);
    m_database->characterDao().removeCharacterScopeRows(id);
    m_database->characterModeDao().removeCharacterModes(id);
    m_database->assetDao().removeAssetData(id);
    m_database->characterIdentityProfiles().deleteWhere(db::CharacterIdentityProfilesTable::characterId.equals(id));
    m_database->characters().deleteWhere(db::CharactersTable::assetId.equals(id));
    m_database->assets().deleteWhere(db::AssetsTable::id.equals(id));
    NarrativeAssignmentRepository(m_database, m_projectId).deleteForCharacter(id);
  });
}

QCoro::Task<void> CharacterRepository::deleteCharacter(QString id) {
  // Runs to its end before the folder is touched. If it throws, the folder step is not reached and
  // the character keeps its files.
  deleteCharacterRows(id);
  co_await removeCharacterFolder(std::move(id));
}

QCoro::Task<void> CharacterRepository::removeCharacterFolder(QString id) {
  // Checked before a path is built from the id, since the path made below is removed with
  // everything under it.
  if (!characterFolderIn(m_packageRoot, id)) co_return;
  // Walked from the package root, so a link in the way of the folder is
  // refused rather than followed to another folder of the user's.
  auto removeFolder = [root = m_packageRoot, folder = paths::join(m_packageRoot, kCharacterFoldersPath, id)] {
    fs::removeTreeInside(root, folder);
  };
  // The closure holds its own copies of the root and the folder path, so the worker does not reach
  // into this repository.
  co_await async::runOnWorker(std::move(removeFolder));
}

QCoro::Task<void> CharacterRepository::removeFoldersOfGoneCharacters(ProjectDatabase& database, QString packageRoot,
                                                                     async::StopFlag stop,
                                                                     std::function<void()> afterListing) {
  // The path and the closures are built from parameters taken by value, which live in the
  // coroutine across its suspensions.
  const QString folder = paths::join(packageRoot, kCharacterFoldersPath);
  auto list = [packageRoot, folder] {
    std::vector<QString> names;
    // An `assets/characters` that is not a folder inside the package gives an empty list, and that
    // ends the sweep below.
    if (!fs::isFolderInside(packageRoot, folder)) return names;
    for (const DirectEntry& item : listDirectEntries(folder)) {
      // Only folders are candidates; loose files and other entries beside them are left where they
      // are.
      if (item.kind == DirectEntry::Kind::folder) names.push_back(item.name);
    }
    return names;
  };
  std::vector<QString> listed = co_await async::runOnWorker(std::move(list));
  // Called before the checks below, so it runs even when nothing was listed or `stop` is already
  // raised.
  if (afterListing) afterListing();
  if (stop.raised() || listed.empty()) co_return;
  // A folder is the character's while either of its rows is there. Read
  // whole before anything goes: a failed read removes nothing.
  const std::set<QString> owned = co_await sql::namesFoundAmong(
      database,
      QStringLiteral(R"(SELECT "asset_id" FROM "characters" WHERE "asset_id" IN (%1) )"
                     R"(UNION SELECT "id" FROM "assets" WHERE "id" IN (%1))"),
      listed, stop);
  // The lookup takes the same flag, so after a raise `owned` must not be taken as complete: a name
  // missing from it would count as gone and its folder would be removed.
  if (stop.raised()) co_return;
  // With folders a, b and c listed, b in `characters` and c only in `assets`, just a stays in the
  // list and is removed.
  std::erase_if(listed, [&owned](const QString& name) { return owned.contains(name); });
  if (listed.empty()) co_return;
  // `stop` is not looked at in here: once handed to the worker, the removal goes through the whole
  // list.
  auto remove = [packageRoot, folder, gone = std::move(listed)] {
    for (const QString& name : gone) fs::removeTreeInside(packageRoot, folder + QLatin1Char('/') + name);
  };
  co_await async::runOnWorker(std::move(remove));
}

}  // namespace zelk
