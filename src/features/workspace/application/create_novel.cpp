/*
 * Sets up a novel's starting rows, linked by ids made up front, and returns the id that the asset
 * and story rows share.
 */
#include "features/workspace/application/create_novel.h"

#include "core/crypto/crypto.h"
#include "core/domain/asset_type.h"
#include "core/errors.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "database/project/tables/assets.h"
#include "database/project/tables/stories.h"
#include "database/project/tables/story_scenes.h"

namespace zelk {

QString createNovelWithFirstChapter(ProjectDatabase& database, const QString& projectId, const QString& title) {
  const QString name = title.trimmed();
  // The check comes before the transaction, so a title of only spaces throws before anything is
  // written.
  if (name.isEmpty()) throw ArgumentError(QStringLiteral("Title must not be empty"));
  const QString storyId = uuidV4();
  const QString chapterId = uuidV4();
  const DateTime now = SystemClock().now();
  database.transaction([&] {
    // Rows go in from parent to child: the story reuses the asset's id, the chapter names the
    // story, and the scene names both.
    database.insert(db::AssetsCompanion::insert(storyId, projectId, name, assetTypeName(AssetType::story), now, now));
    database.insert(db::StoriesCompanion::insert(storyId, projectId, name));
    database.insert(db::StoryChaptersCompanion::insert(chapterId, storyId, QStringLiteral("Chapter 1"), 1));
    database.insert(
        db::StoryScenesCompanion::insert(uuidV4(), storyId, chapterId, QStringLiteral("Scene 1"), 1, now, now));
  });
  return storyId;
}

}  // namespace zelk
