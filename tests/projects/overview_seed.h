/*
 * Writes a project's rows straight into its database for tests to read back. Control runs from
 * parent to child: the id from story goes into chapter, both go into scene, and the scene's id
 * goes into beat. Characters and factions are an asset row plus a row of their own under the same
 * id. The ids come from one counter in the seed, so the order of calls decides them.
 */
#pragma once
// Rows of one project's stories, characters, factions and eras, written
// through the table operations (so table watchers hear of them).
#include "core/domain/asset_type.h"
#include "database/project/project_database.h"
#include "database/project/tables/assets.h"
#include "database/project/tables/bible_timeline.h"
#include "database/project/tables/characters.h"
#include "database/project/tables/factions.h"
#include "database/project/tables/stories.h"
#include "database/project/tables/story_scenes.h"

namespace zelk::testing {

// Use one seed per project and database: a second one counts from the start again, so its first
// story would get the id the first seed already gave out. The database is held by reference and
// must outlive the seed.
class OverviewSeed {
 public:
  OverviewSeed(ProjectDatabase& database, QString projectId)
      : m_database(database), m_projectId(std::move(projectId)) {}

  // An asset created `second` seconds into 2024.
  QString asset(AssetType type, std::optional<QString> thumbnail = std::nullopt, int second = 0) {
    const QString id = next("asset");
    const DateTime created = DateTime::utcFromFields(2024, 1, 1, 0, 0, second);
    auto row = db::AssetsCompanion::insert(id, m_projectId, id, assetTypeName(type), created, created);
    row.thumbnailPath = sql::Value<std::optional<QString>>(thumbnail);
    m_database.insert(row);
    return id;
  }
  QString story() { return asset(AssetType::story); }
  QString chapter(const QString& storyId) {
    const QString id = next("chapter");
    m_database.insert(db::StoryChaptersCompanion::insert(id, storyId, id, 1));
    return id;
  }
  QString scene(const QString& storyId, const QString& chapterId) {
    const QString id = next("scene");
    const DateTime now = DateTime::utcFromFields(2024);
    m_database.insert(db::StoryScenesCompanion::insert(id, storyId, chapterId, id, 1, now, now));
    return id;
  }
  void beat(const QString& sceneId, const QString& content, const QString& type = QStringLiteral("draft")) {
    auto row = db::SceneBeatsCompanion::insert(next("beat"), sceneId, content);
    row.beatType = sql::Value<QString>(type);
    m_database.insert(row);
  }
  QString character(const QString& name, int second, std::optional<QString> thumbnail = std::nullopt) {
    // The asset row and the character row share this id. The name goes only into the character
    // row, as the asset is given its own id in that place.
    const QString id = asset(AssetType::character, thumbnail, second);
    m_database.insert(db::CharactersCompanion::insert(id, m_projectId, name));
    return id;
  }
  QString faction(const QString& name, const QString& image = {}) {
    const QString id = asset(AssetType::faction);
    auto row = db::FactionsCompanion::insert(id, m_projectId, name);
    row.imagePath = sql::Value<QString>(image);
    m_database.insert(row);
    return id;
  }
  void era(const QString& name, int orderIndex) {
    m_database.insert(db::TimelineErasCompanion::insert(next("era"), m_projectId, name, orderIndex));
  }

 private:
  QString next(const char* kind) {
    // The count is shared by the kinds. For project p, a first story is p-asset-1 and the chapter
    // after it p-chapter-2, not p-chapter-1.
    return m_projectId + QLatin1Char('-') + QLatin1String(kind) + QString::number(++m_count);
  }

  ProjectDatabase& m_database;
  QString m_projectId;
  int m_count = 0;
};

}  // namespace zelk::testing
