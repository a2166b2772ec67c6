/*
 * Reads and writes the rows behind a story: its tree, draft texts, draft snapshots and character
 * lines, with a DAO made anew for each call. A draft is a beat row of draft type; capturing copies
 * it into a snapshot and then prunes older ones, while restoring first backs it up and then
 * overwrites it. The plain methods work at once on the calling thread, and the coroutine versions
 * wait for the fold gate before calling them. The search runs apart from the repository object, on
 * its own copies of the handle and project id.
 */
#include "features/story/data/story_repository_impl.h"

#include "database/sql/commit_wait.h"
#include "database/sql/fold_gate_pass.h"

#include "core/async/next_turn.h"
#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "core/json/json.h"
#include "core/time/clock.h"
#include "database/project/daos/character_dao.h"
#include "database/project/daos/story_dao.h"
#include "database/project/enums/story_enums.h"
#include "database/project/project_database.h"
#include "database/project/tables/project_metadata.h"
#include "database/sql/result_row.h"
#include "database/sql/sql_value.h"

#include <QStringList>

#include <algorithm>
#include <unordered_map>

namespace zelk {

namespace {

// The id follows from the scene alone, so a second save of scene "s1" meets the row "s1_draft"
// again and updates it instead of adding another.
QString draftIdOf(const QString& sceneId) { return sceneId + QStringLiteral("_draft"); }

// Key of the metadata row that holds one scene's limit, such as "draft_retention:s1". Changing the
// prefix would lose sight of the limits already stored.
QString retentionKeyOf(const QString& sceneId) { return QStringLiteral("draft_retention:") + sceneId; }

const QString kRestoreBackupLabel = QStringLiteral("cadangan sebelum pulih");

// Rows keep their order within a scene, so the order of the query carries over to each group.
template <class Row>
std::unordered_map<QString, std::vector<Row>> groupByScene(std::vector<Row> rows) {
  std::unordered_map<QString, std::vector<Row>> grouped;
  // std::move is only a cast here: the scene id is read for the key before push_back empties the
  // row.
  for (Row& row : rows) grouped[row.sceneId()].push_back(std::move(row));
  return grouped;
}

// Moves the rows out of the map, so ask once per scene: a second call for the same scene gets an
// empty list.
template <class Row>
std::vector<Row> takeScene(std::unordered_map<QString, std::vector<Row>>& grouped, const QString& sceneId) {
  const auto it = grouped.find(sceneId);
  if (it == grouped.end()) return {};
  return std::move(it->second);
}

bool isAscii(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Whether the lower-cased text holds the (lower-cased) needle. ASCII text
// and needle are compared without a lower-cased copy, with the same answer.
bool lowerContains(const QString& text, const QString& needle, bool asciiNeedle) {
  if (asciiNeedle && isAscii(text)) return text.contains(needle, Qt::CaseInsensitive);
  // Only the text is lowered here; the needle must arrive lower-cased, as searchNovel passes it.
  return text.toLower().contains(needle);
}

// Beat rows of the project's scenes, one rowid slice at a time: the rowid
// range bounds every statement, so the slices together scan the table once.
const QString kBeatSliceSql = QStringLiteral(
    R"(SELECT "rowid", "scene_id", "content" FROM "scene_beats" WHERE "rowid" > ?1 AND "scene_id" IN )"
    R"((SELECT s."id" FROM "story_scenes" s JOIN "stories" t ON t."asset_id" = s."story_id" )"
    R"(WHERE t."project_id" = ?2) ORDER BY "rowid" LIMIT ?3)");

// The handle, not the database: the project may close between two slices.
QCoro::Task<std::vector<NovelSearchResult>> runNovelSearch(ProjectDatabaseHandle database, QString projectId,
                                                           QString needle, std::function<bool()> overtaken) {
  // The order of the stories is also the order of the results, since the last loop walks this
  // list.
  std::vector<db::Story> stories =
      database->stories().select({.where = db::StoriesTable::projectId.equals(projectId),
                                  .orderBy = {sql::Expr::raw(QStringLiteral(R"("stories".rowid)")).asc()}});
  if (stories.empty()) co_return std::vector<NovelSearchResult>{};

  // Counts matching beats, not occurrences: a beat that holds the needle three times adds one.
  std::unordered_map<QString, int> beatHits;
  const bool asciiNeedle = isAscii(needle);
  // Each slice takes rowids above this one, so the first begins at rowid 0.
  long long after = -1;
  for (;;) {
    const std::vector<sql::ResultRow> rows = database->query(
        kBeatSliceSql, {after, projectId, static_cast<long long>(StoryRepositoryImpl::kSearchSliceRows)});
    for (const sql::ResultRow& row : rows) {
      if (lowerContains(sql::toText(row.at(2)), needle, asciiNeedle)) ++beatHits[sql::toText(row.at(1))];
    }
    // A short slice is the last. With 5000 beats the slices hold 2048, 2048 and 904 rows; with
    // exactly 2048 a second, empty slice ends the loop.
    if (rows.size() < static_cast<std::size_t>(StoryRepositoryImpl::kSearchSliceRows)) break;
    // The slice is full at this point, so back() exists. Going on from its rowid neither repeats
    // nor skips a row, as the slices are ordered by rowid.
    after = sql::toInteger(rows.back().at(0));
    co_await async::nextTurn();
    // Asked after the turn, when other work has had its chance to overtake this search. A search
    // that ends within its first slice never asks.
    if (overtaken && overtaken()) co_return std::vector<NovelSearchResult>{};
  }

  std::vector<NovelSearchResult> results;
  StoryDao dao(*database);
  for (const db::Story& story : stories) {
    std::unordered_map<QString, std::vector<db::StoryScene>> byChapter;
    for (db::StoryScene& scene : dao.getScenes(story.assetId())) byChapter[scene.chapterId()].push_back(std::move(scene));
    for (const db::StoryChapter& chapter : dao.getChapters(story.assetId())) {
      const auto scenes = byChapter.find(chapter.id());
      // A chapter without scenes gives no result even when its title matches, because a result
      // names a scene.
      if (scenes == byChapter.end()) continue;
      const bool chapterMatches = chapter.title().toLower().contains(needle);
      bool first = true;
      for (const db::StoryScene& scene : scenes->second) {
        // Titles and beats add up. The first scene of a matching chapter, with a matching title
        // and three matching beats, counts 1 + 1 + 3 = 5.
        int count = scene.title().toLower().contains(needle) ? 1 : 0;
        if (chapterMatches && first) ++count;
        // Cleared for a scene without a match too, so the chapter's title counts on its first
        // scene or not at all.
        first = false;
        if (const auto hits = beatHits.find(scene.id()); hits != beatHits.end()) count += hits->second;
        if (count > 0) results.push_back({scene.id(), scene.title(), chapter.title(), count});
      }
    }
  }
  co_return results;
}

}  // namespace

// The clock is kept by reference and must outlive the repository.
StoryRepositoryImpl::StoryRepositoryImpl(ProjectDatabase& database, QString projectId, const Clock& clock)
    : m_database(database), m_projectId(std::move(projectId)), m_clock(clock) {}

// Loads the rows for the whole story at once and sorts them to their scenes in memory, so the
// number of DAO calls does not grow with the scenes. Each scene goes into the flat list, and its
// chapter gets a copy; a later change to one does not show in the other.
StoryHierarchy StoryRepositoryImpl::getStoryHierarchy(const QString& storyId, Detail detail) {
  StoryDao dao(m_database);
  const std::optional<db::Story> story = dao.getStory(storyId);
  if (!story || story->projectId() != m_projectId) throw StateError(QStringLiteral("Story not found"));
  const std::vector<db::StoryChapter> chapters = dao.getChapters(storyId);
  const std::vector<db::StoryScene> scenes = dao.getScenes(storyId);
  const bool full = detail == Detail::full;
  // An outline skips these three reads and groups empty lists, so the loop below needs no second
  // path.
  auto beats = groupByScene(full ? dao.getStoryBeats(storyId) : std::vector<db::SceneBeat>{});
  auto characters = groupByScene(full ? dao.getStorySceneCharacters(storyId) : std::vector<db::SceneCharacter>{});
  auto environments =
      groupByScene(full ? dao.getStorySceneEnvironments(storyId) : std::vector<db::SceneEnvironmentContext>{});

  StoryHierarchy hierarchy;
  hierarchy.story = {story->assetId(), story->title(), story->synopsis(), story->genre(), story->status()};
  hierarchy.scenes.reserve(scenes.size());
  std::unordered_map<QString, std::vector<std::size_t>> byChapter;
  for (const db::StoryScene& scene : scenes) {
    StorySceneNode node{scene.id(), scene.title(), takeScene(characters, scene.id()), std::nullopt,
                        takeScene(beats, scene.id())};
    // A scene has at most one environment in the tree: the first row is taken and others are
    // ignored.
    if (auto environment = takeScene(environments, scene.id()); !environment.empty()) {
      node.environment = std::move(environment.front());
    }
    // Taken before the push below, the size is the index this scene is about to get: 0 for the
    // first.
    byChapter[scene.chapterId()].push_back(hierarchy.scenes.size());
    hierarchy.scenes.push_back(std::move(node));
  }
  hierarchy.chapters.reserve(chapters.size());
  for (const db::StoryChapter& chapter : chapters) {
    StoryChapterNode node{chapter.id(), chapter.title(), {}};
    // A chapter without scenes stays in the tree with an empty list. A scene whose chapter is not
    // among the rows is found only in the flat list.
    if (const auto it = byChapter.find(chapter.id()); it != byChapter.end()) {
      for (const std::size_t index : it->second) node.scenes.push_back(hierarchy.scenes[index]);
    }
    hierarchy.chapters.push_back(std::move(node));
  }
  return hierarchy;
}

// Builds the same node as getStoryHierarchy, but with reads for this one scene.
StorySceneNode StoryRepositoryImpl::sceneNode(const db::StoryScene& scene) {
  StoryDao dao(m_database);
  return {scene.id(), scene.title(), dao.getSceneCharacters(scene.id()), dao.getSceneEnvironment(scene.id()),
          dao.getSceneBeats(scene.id())};
}

std::optional<StorySceneNode> StoryRepositoryImpl::getScene(const QString& sceneId) {
  const std::optional<db::StoryScene> scene = StoryDao(m_database).getScene(sceneId);
  if (!scene) return std::nullopt;
  return sceneNode(*scene);
}

std::optional<QString> StoryRepositoryImpl::getStoryTitle(const QString& storyId) {
  const std::optional<db::Story> story = StoryDao(m_database).getStory(storyId);
  if (!story || story->projectId() != m_projectId) return std::nullopt;
  return story->title();
}

std::optional<StoryModel> StoryRepositoryImpl::getStory(const QString& storyId) {
  const std::optional<db::Story> story = StoryDao(m_database).getStory(storyId);
  // A story of another project is answered as if it did not exist.
  if (!story || story->projectId() != m_projectId) return std::nullopt;
  return StoryModel{story->assetId(), story->title(), story->synopsis(), story->genre(), story->status()};
}

StoryStructureCounts StoryRepositoryImpl::countStructure(const QString& storyId) {
  // Without this check an unknown story would count 0 and 0, just like a story that is still
  // empty.
  if (!getStory(storyId)) throw StateError(QStringLiteral("Story not found"));
  const auto rows = m_database->query(
      QStringLiteral("SELECT (SELECT COUNT(*) FROM story_chapters WHERE story_id = ?1), "
                     "(SELECT COUNT(*) FROM story_scenes WHERE story_id = ?1)"),
      {storyId});
  // A SELECT of two subqueries without FROM gives exactly one row, so front() is valid even when
  // both counts are 0.
  return {static_cast<int>(rows.front().at(0).integer()), static_cast<int>(rows.front().at(1).integer())};
}

// Takes the oldest draft row by rowid. A draft with empty text comes back as an empty string;
// nullopt means that the scene has no draft row.
std::optional<QString> StoryRepositoryImpl::getSceneDraft(const QString& sceneId) {
  std::optional<QString> draft;
  m_database->selectEach<db::SceneBeatsTable>(
      {.where = db::SceneBeatsTable::sceneId.equals(sceneId) &&
                db::SceneBeatsTable::beatType.equals(toText(SceneBeatType::draft)),
       .orderBy = {sql::Expr::raw(QStringLiteral(R"("scene_beats".rowid)")).asc()},
       .limit = 1},
      [&draft](const db::SceneBeat& beat) {
        draft = beat.content();
        return false;
      });
  return draft;
}

// A scene without a draft row is absent from the map, so a lookup can tell it from one with an
// empty draft.
std::unordered_map<QString, QString> StoryRepositoryImpl::getStoryDrafts(const QString& storyId) {
  std::unordered_map<QString, QString> drafts;
  m_database->selectEach<db::SceneBeatsTable>(
      {.where = db::SceneBeatsTable::beatType.equals(toText(SceneBeatType::draft)) &&
                sql::Expr::raw(QStringLiteral(R"("scene_id" IN (SELECT "id" FROM "story_scenes" WHERE "story_id" = ?))"),
                               {storyId}),
       .orderBy = {sql::Expr::raw(QStringLiteral(R"("scene_beats".rowid)")).asc()}},
      [&drafts](const db::SceneBeat& beat) {
        // The first draft row of a scene is its draft, as getSceneDraft reads it.
        drafts.try_emplace(beat.sceneId(), beat.content());
        return true;
      });
  return drafts;
}

void StoryRepositoryImpl::saveSceneDraft(const QString& sceneId, const QString& content) {
  db::SceneBeatsCompanion draft = db::SceneBeatsCompanion::insert(draftIdOf(sceneId), sceneId, content);
  // The type must be set: getSceneDraft and getStoryDrafts find a draft by its type, not by its
  // id.
  draft.beatType = toText(SceneBeatType::draft);
  m_database->insertOnConflictUpdate(draft);
}

QCoro::Task<void> StoryRepositoryImpl::whenCommitted() { return sql::writesCommitted(m_database); }

// The strings are taken by value because the coroutine may still need them after its caller has
// moved on.
QCoro::Task<void> StoryRepositoryImpl::storeSceneDraft(QString sceneId, QString content) {
  {
    // Nothing reads the pass, but it must live until the save is done. The inner block then ends
    // it, so that it is not held during the wait for the commit.
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(m_database);
    saveSceneDraft(sceneId, content);
  }
  co_await whenCommitted();
}

std::vector<db::SceneDraftSnapshot> StoryRepositoryImpl::getSceneDraftSnapshots(const QString& sceneId) {
  return StoryDao(m_database).getSceneDraftSnapshots(sceneId);
}

std::vector<SceneDraftSnapshotInfo> StoryRepositoryImpl::listSceneDraftSnapshots(const QString& sceneId) {
  std::vector<SceneDraftSnapshotInfo> infos;
  for (StoryDao::SnapshotInfo& info : StoryDao(m_database).getSceneDraftSnapshotInfos(sceneId)) {
    infos.push_back({std::move(info.id), std::move(info.kind), std::move(info.label), info.createdAt});
  }
  return infos;
}

// The caller chooses the id, so that a capture can name its own copy to the retention. Both
// callers run this inside their transaction.
void StoryRepositoryImpl::insertSnapshot(const QString& id, const QString& sceneId, const QString& kind,
                                         const QString& label, const QString& content) {
  StoryDao(m_database).insertSceneDraftSnapshot(
      db::SceneDraftSnapshotsCompanion::insert(id, sceneId, m_projectId, kind, content, label, m_clock.now()));
}

// The draft is read before the transaction begins, so a scene without one fails with nothing
// written.
QString StoryRepositoryImpl::captureSceneDraftSnapshot(const QString& sceneId, const QString& label) {
  const std::optional<QString> draft = getSceneDraft(sceneId);
  if (!draft) throw StateError(QStringLiteral("no draft content for scene %1").arg(sceneId));
  const QString id = uuidV4();
  // One commit: a crash between the two never leaves more than the limit.
  m_database->transaction([&] {
    insertSnapshot(id, sceneId, toText(SceneDraftSnapshotKind::manual), label, *draft);
    // Runs after the insert, so the new copy counts towards the limit. The id matters when only
    // backups are older: with limit 1 and one backup, the new copy would otherwise be the one to
    // go.
    applyRetention(sceneId, id);
  });
  return id;
}

QString StoryRepositoryImpl::restoreSceneDraftSnapshot(const QString& sceneId, const QString& snapshotId) {
  // Looked up by scene and id together, so a snapshot of another scene is not found.
  const std::optional<db::SceneDraftSnapshot> chosen = StoryDao(m_database).getSceneDraftSnapshot(sceneId, snapshotId);
  if (!chosen) {
    throw StateError(QStringLiteral("snapshot %1 tidak ditemukan di scene %2 (mungkin sudah dipangkas retensi)")
                         .arg(snapshotId, sceneId));
  }
  // Backup and overwrite share one transaction: if either fails, the draft is not left replaced
  // without its backup.
  m_database->transaction([&] {
    // Must come before the save below, which overwrites the text being backed up. No retention
    // runs here; the backup counts the next time it does.
    if (const std::optional<QString> current = getSceneDraft(sceneId)) {
      insertSnapshot(uuidV4(), sceneId, toText(SceneDraftSnapshotKind::restoreBackup), kRestoreBackupLabel, *current);
    }
    saveSceneDraft(sceneId, chosen->content());
  });
  return chosen->content();
}

void StoryRepositoryImpl::setDraftSnapshotRetention(const QString& sceneId, int maxSnapshots) {
  if (maxSnapshots <= 0) throw ArgumentError(QStringLiteral("maxSnapshots must be positive"));
  m_retentionCache[sceneId] = maxSnapshots;
  m_database->insertOnConflictUpdate(
      db::ProjectMetadataCompanion::insert(retentionKeyOf(sceneId), QString::number(maxSnapshots)));
  // A lower limit takes effect at once: five manual copies under a new limit of 2 lose their three
  // oldest. No id is spared, as no copy was just made.
  applyRetention(sceneId, std::nullopt);
}

// The pass is held until the coroutine ends, so it covers the whole capture. Unlike
// storeSceneDraft, this does not wait for the commit afterwards.
QCoro::Task<QString> StoryRepositoryImpl::recordSceneDraftSnapshot(QString sceneId, QString label) {
  const sql::FoldGate::Pass passed = co_await sql::passFoldGate(m_database);
  co_return captureSceneDraftSnapshot(sceneId, label);
}

QCoro::Task<QString> StoryRepositoryImpl::putBackSceneDraftSnapshot(QString sceneId, QString snapshotId) {
  const sql::FoldGate::Pass passed = co_await sql::passFoldGate(m_database);
  co_return restoreSceneDraftSnapshot(sceneId, snapshotId);
}

// The range check sits behind the gate, so the ArgumentError for a bad limit comes only once the
// gate has let the call in.
QCoro::Task<void> StoryRepositoryImpl::storeDraftSnapshotRetention(QString sceneId, int maxSnapshots) {
  const sql::FoldGate::Pass passed = co_await sql::passFoldGate(m_database);
  setDraftSnapshotRetention(sceneId, maxSnapshots);
}

// Nullopt means no limit: there is no row for the scene, or its text is not a whole number. Once a
// positive limit is cached, a value stored through another repository is not seen here.
std::optional<int> StoryRepositoryImpl::retentionLimit(const QString& sceneId) {
  if (const auto cached = m_retentionCache.find(sceneId); cached != m_retentionCache.end()) return cached->second;
  const std::optional<db::ProjectMetadataData> row = m_database->projectMetadata().selectOne(
      {.where = db::ProjectMetadataTable::key.equals(retentionKeyOf(sceneId))});
  if (!row) return std::nullopt;
  bool ok = false;
  const int limit = row->value().toInt(&ok, 10);
  if (!ok) return std::nullopt;
  // A limit that keeps everything is read again next time.
  if (limit > 0) m_retentionCache[sceneId] = limit;
  return limit;
}

// Prunes the oldest copies until the total fits the limit. Backups count towards the total but are
// passed over: with limit 3 and m1, b1, m2, m3, m4 from oldest to newest, b1 being a backup and m4
// the kept copy, the excess is 2, so m1 and m2 go. When too few copies may be pruned, more than
// the limit remain.
void StoryRepositoryImpl::applyRetention(const QString& sceneId, const std::optional<QString>& keptId) {
  const std::optional<int> limit = retentionLimit(sceneId);
  if (!limit || *limit <= 0) return;
  const std::vector<SceneDraftSnapshotInfo> snapshots = listSceneDraftSnapshots(sceneId);
  if (static_cast<int>(snapshots.size()) <= *limit) return;
  int excess = static_cast<int>(snapshots.size()) - *limit;
  const QString restoreBackup = toText(SceneDraftSnapshotKind::restoreBackup);
  QStringList pruned;
  for (const SceneDraftSnapshotInfo& snapshot : snapshots) {
    if (excess == 0) break;
    // Backups are never pruned, and a capture never prunes the copy it made.
    if (snapshot.kind == restoreBackup || snapshot.id == keptId) continue;
    pruned.push_back(snapshot.id);
    --excess;
  }
  if (!pruned.isEmpty()) StoryDao(m_database).deleteSceneDraftSnapshotByIds(pruned);
}

// Gives one entry per cast row, in the order of the rows. The role comes from the cast row, so the
// same character may have different roles in different scenes.
std::vector<CharacterQuickRef> StoryRepositoryImpl::quickReferenceForScene(const QString& sceneId) {
  CharacterDao characters(m_database);
  std::vector<CharacterQuickRef> refs;
  for (const db::SceneCharacter& cast : StoryDao(m_database).getSceneCharacters(sceneId)) {
    const std::optional<db::Character> character = characters.getCharacter(cast.characterId());
    // A cast row whose character cannot be found is passed over, so there may be fewer entries
    // than cast rows.
    if (!character) continue;
    const auto identity = characters.getIdentity(character->assetId());
    QStringList lines{character->biography(), character->personality()};
    if (!character->gender().isEmpty()) lines << QStringLiteral("Gender: ") + character->gender();
    if (character->age()) lines << QStringLiteral("Age: %1").arg(*character->age());
    if (character->heightCm()) {
      lines << QStringLiteral("Height: ") + toQString(formatDouble(*character->heightCm())) + QStringLiteral(" cm");
    }
    lines << QStringLiteral("Hair: ") + character->hair() << QStringLiteral("Eyes: ") + character->eyes()
          << QStringLiteral("Skin: ") + character->skin();
    if (!character->voice().isEmpty()) lines << QStringLiteral("Voice: ") + character->voice();
    if (identity) lines << identity->notes().trimmed();
    QStringList kept;
    for (const QString& line : lines) {
      // Trimming only decides whether a line is blank; a kept line goes in with its own spacing.
      if (!line.trimmed().isEmpty()) kept << line;
    }
    refs.push_back({character->displayName(), kept.join(QLatin1Char('\n')), cast.role()});
  }
  return refs;
}

// Not a coroutine itself: it prepares the needle and hands copies to runNovelSearch, so a running
// search does not use the repository object.
QCoro::Task<std::vector<NovelSearchResult>> StoryRepositoryImpl::searchNovel(QString query,
                                                                             std::function<bool()> overtaken) {
  const QString needle = query.trimmed().toLower();
  // Every text contains the empty string, so a blank query would match each scene. The lambda
  // captures nothing and so leaves its coroutine no dangling reference.
  if (needle.isEmpty()) return []() -> QCoro::Task<std::vector<NovelSearchResult>> { co_return {}; }();
  return runNovelSearch(m_database, m_projectId, needle, std::move(overtaken));
}

}  // namespace zelk
