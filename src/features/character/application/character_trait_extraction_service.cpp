/*
 * Gathers what a language model needs to propose traits and reads its reply. A caller picks a
 * novel from the list, builds the manuscript for it and passes that text to the extraction. The
 * limits, the prompt wording and the parsing belong to `CharacterTraitExtractor`; the code here
 * does the database reads and the waiting.
 */
#include "features/character/application/character_trait_extraction_service.h"

#include "core/async/next_turn.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "features/story/data/story_repository_impl.h"

#include <unordered_map>

namespace zelk {

QCoro::Task<std::vector<NovelOption>> CharacterTraitExtractionService::listNovels(ProjectDatabase& database,
                                                                                QString projectId) {
  std::vector<NovelOption> novels;
  for (const sql::ResultRow& row :
       database.query(QStringLiteral(R"(SELECT "asset_id", "title" FROM "stories" WHERE "project_id" = ?)"),
                      {projectId})) {
    novels.push_back({toText(row.at(0)), toText(row.at(1))});
  }
  co_return novels;
}

QCoro::Task<QString> CharacterTraitExtractionService::buildManuscript(ProjectDatabase& database,
                                                                      QString characterName, QString projectId,
                                                                      QString novelId) {
  // Only reads: the clock is never asked.
  StoryRepositoryImpl stories(database, projectId, SystemClock::instance());
  // The hierarchy gives the chapter order, the titles and the scene ids; the draft texts come from
  // the map below and are matched by scene id.
  const StoryHierarchy hierarchy = stories.getStoryHierarchy(novelId, StoryRepositoryImpl::Detail::outline);
  // Every draft of the novel in one statement: the drafts have no index by
  // scene, so reading them scene by scene scanned all of them once a scene.
  const std::unordered_map<QString, QString> drafts = stories.getStoryDrafts(novelId);
  // A plain substring test: "Ann" also finds "Joanna", and an empty name matches each chapter that
  // has text.
  const QString search = characterName.toLower();
  QString manuscript;
  int number = 0;
  for (const StoryChapterNode& chapter : hierarchy.chapters) {
    // Counted before anything is skipped, so when chapter 2 does not name the character the
    // headings read 1, then 3.
    ++number;
    // Yields ahead of the skips below, so a long run of chapters without a match still lets the
    // event loop work.
    if (number > 1) co_await async::nextTurn();
    QStringList kept;
    for (const StorySceneNode& scene : chapter.scenes) {
      const auto draft = drafts.find(scene.id);
      if (draft == drafts.end()) continue;
      QString trimmed = draft->second.trimmed();
      if (!trimmed.isEmpty()) kept << std::move(trimmed);
    }
    if (kept.isEmpty()) continue;
    const QString text = kept.join(QStringLiteral("\n\n"));
    // One mention keeps the whole chapter, including its scenes that do not name the character.
    if (!text.toLower().contains(search)) continue;
    // The title is filled in last and the text is appended outside the pattern, so a "%1" written
    // in either stays as it is.
    manuscript += QStringLiteral("== Chapter %1: %2 ==\n").arg(number).arg(chapter.title) + text +
                  QStringLiteral("\n\n");
    // Tested after a whole chapter was added, so the text can overshoot the limit; the cap below
    // receives the excess.
    if (manuscript.size() >= CharacterTraitExtractor::kManuscriptLimit) break;
  }
  co_return CharacterTraitExtractor::capManuscript(manuscript.trimmed());
}

// `generate` is taken by value, so the function object and its captures stay alive in this
// coroutine while the reply is awaited. A failure of the model call or of the parsing reaches the
// caller unchanged.
QCoro::Task<TraitProposalResult> CharacterTraitExtractionService::extractProposals(QString characterName,
                                                                                  Generate generate,
                                                                                  QString manuscript) {
  const QString prompt = CharacterTraitExtractor::buildExtractionPrompt(characterName, manuscript);
  const QString reply = co_await generate(prompt);
  co_return CharacterTraitExtractor::parseProposals(reply);
}

}  // namespace zelk
