#include "features/projects/data/project_overview_reader.h"

#include "core/domain/asset_type.h"
#include "database/project/project_database.h"
#include "database/project/tables/assets.h"
#include "database/project/tables/bible_timeline.h"
#include "database/project/tables/characters.h"
#include "database/project/tables/factions.h"
#include "database/project/tables/story_scenes.h"
#include "database/sql/statement_row.h"
#include "core/async/worker.h"
#include "features/projects/domain/word_count.h"
#include "project_store/project_package/project_package.h"

#include <QHash>

#include <algorithm>

namespace zelk {

namespace {

// The ids of the project's story assets, as a subquery taking the project id
// and the story type.
const QString kProjectStories =
    QStringLiteral("SELECT \"id\" FROM \"assets\" WHERE \"project_id\" = ? AND \"type\" = ?");

std::int64_t countOf(const sql::ResultRow& row, std::size_t column) { return row.at(column).integer(); }

std::map<QString, std::int64_t> draftWords(ProjectDatabase& database, const QString& projectId,
                                          const QString& storyType) {
  const sql::Expr draftsOfProject = sql::Expr::raw(
      QStringLiteral("\"beat_type\" = ? AND \"scene_id\" IN (SELECT \"id\" FROM \"story_scenes\" "
                     "WHERE \"story_id\" IN (") +
          kProjectStories + QStringLiteral("))"),
      {QStringLiteral("draft"), projectId, storyType});
  const int content = db::SceneBeatsTable::content.index();
  const int scene = db::SceneBeatsTable::sceneId.index();
  std::map<QString, std::int64_t> words;
  database.selectEach(db::SceneBeatsTable::tableSpec(), {.where = draftsOfProject},
                      [&words, content, scene](const sql::StatementRow& row) {
                        const std::string_view id = row.utf8Text(scene);
                        words[QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size()))] +=
                            countWords(row.utf8Text(content));
                        return true;
                      });
  return words;
}

}  // namespace

ProjectOverviewData readProjectFigures(ProjectDatabase& database, const QString& projectId) {
  const QString storyType = assetTypeName(AssetType::story);
  const std::vector<sql::ResultRow> rows = database.query(
      QStringLiteral("SELECT (SELECT COUNT(*) FROM \"assets\" WHERE \"project_id\" = ?), "
                     "(SELECT COUNT(*) FROM \"story_chapters\" WHERE \"story_id\" IN (") +
          kProjectStories +
          QStringLiteral(")), (SELECT COUNT(*) FROM \"story_scenes\" WHERE \"story_id\" IN (") + kProjectStories +
          QStringLiteral("))"),
      {projectId, projectId, storyType, projectId, storyType});
  ProjectOverviewData data;
  data.assets = countOf(rows.front(), 0);
  data.chapters = countOf(rows.front(), 1);
  data.scenes = countOf(rows.front(), 2);
  if (data.scenes > 0) data.sceneWords = draftWords(database, projectId, storyType);
  for (const auto& [scene, words] : data.sceneWords) data.words += words;
  return data;
}

ProjectOverviewData readProjectOverview(ProjectDatabase& database, const QString& projectId) {
  ProjectOverviewData data = readProjectFigures(database, projectId);

  struct Character {
    OverviewEntry entry;
    std::optional<std::int64_t> createdAt;
  };
  QHash<QString, std::pair<std::int64_t, std::optional<QString>>> assetOf;
  database.selectEach<db::AssetsTable>({.where = db::AssetsTable::projectId.equals(projectId)},
                                       [&assetOf](const db::Asset& a) {
                                         assetOf.insert(a.id(), {a.createdAt().microsecondsSinceEpoch(),
                                                                 a.thumbnailPath()});
                                         return true;
                                       });
  std::vector<Character> characters;
  database.selectEach<db::CharactersTable>(
      {.where = db::CharactersTable::projectId.equals(projectId)}, [&characters, &assetOf](const db::Character& c) {
        const auto asset = assetOf.constFind(c.assetId());
        const bool known = asset != assetOf.constEnd();
        characters.push_back({OverviewEntry{c.assetId(), c.displayName(), known ? asset->second : std::nullopt},
                              known ? std::optional(asset->first) : std::nullopt});
        return true;
      });
  // A character without an asset row ties with every other one.
  std::stable_sort(characters.begin(), characters.end(), [](const Character& a, const Character& b) {
    return a.createdAt && b.createdAt && *a.createdAt < *b.createdAt;
  });
  for (Character& c : characters) data.characters.push_back(std::move(c.entry));

  for (const db::Faction& f : database.factions().select({.where = db::FactionsTable::projectId.equals(projectId),
                                                          .orderBy = {db::FactionsTable::name.asc()}})) {
    data.factions.push_back(
        {f.assetId(), f.name(), f.imagePath().isEmpty() ? std::nullopt : std::optional(f.imagePath())});
  }
  for (const db::TimelineEra& era : database.timelineEras().select(
           {.where = db::TimelineErasTable::projectId.equals(projectId),
            .orderBy = {db::TimelineErasTable::orderIndex.asc()}})) {
    data.eras.push_back(era.name());
  }
  return data;
}

namespace {

std::vector<std::optional<QString>> locatePictures(const ProjectPackage& package,
                                                   const std::vector<std::optional<QString>>& stored) {
  std::vector<std::optional<QString>> found;
  found.reserve(stored.size());
  for (const std::optional<QString>& path : stored) found.push_back(path ? package.locateStored(*path) : std::nullopt);
  return found;
}

}  // namespace

QCoro::Task<ProjectOverviewData> loadProjectOverview(ProjectDatabase& database, QString projectId,
                                                     ProjectPackage package) {
  ProjectOverviewData data = readProjectOverview(database, projectId);
  std::vector<std::optional<QString>> stored;
  for (const std::vector<OverviewEntry>* list : {&data.characters, &data.factions}) {
    for (const OverviewEntry& entry : *list) stored.push_back(entry.imagePath);
  }
  if (std::none_of(stored.begin(), stored.end(), [](const auto& path) { return path.has_value(); })) co_return data;
  auto work = [package = std::move(package), stored = std::move(stored)] { return locatePictures(package, stored); };
  const std::vector<std::optional<QString>> found = co_await async::runOnWorker(std::move(work));
  std::size_t next = 0;
  for (std::vector<OverviewEntry>* list : {&data.characters, &data.factions}) {
    for (OverviewEntry& entry : *list) entry.imagePath = found[next++];
  }
  co_return data;
}

}  // namespace zelk
