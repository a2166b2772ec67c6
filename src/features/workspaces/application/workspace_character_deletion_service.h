#pragma once
// Deleting a character without leaving novels linked to it: the review
// lists the novels that link it, the deletion unlinks them, drops their
// cached projections and then deletes the character. The novels' folders
// stay as they are.
#include <QString>
#include <QStringList>

#include <functional>
#include <qcoro/qcorotask.h>

namespace zelk {

class NovelCharacterLinkRepository;
class WorkspaceProjectionCache;

struct CharacterDeletionReview {
  // Distinct, in code-unit order.
  QStringList linkedNovelWorkspaceIds;
};

// The only choice offered: unlink from every listed novel, keep the novels'
// content.
enum class CharacterDeletionDecision { unlink };

class WorkspaceCharacterDeletionService {
 public:
  using DeleteOperation = std::function<QCoro::Task<void>(QString characterId)>;

  WorkspaceCharacterDeletionService(NovelCharacterLinkRepository& links, WorkspaceProjectionCache& cache,
                                    DeleteOperation deleteCharacter)
      : m_links(links), m_cache(cache), m_deleteCharacter(std::move(deleteCharacter)) {}

  QCoro::Task<CharacterDeletionReview> review(QString characterId) const;
  // Not one transaction: a failure part way leaves the links removed so
  // far, and calling again finishes the rest (the delete alone once no
  // link is left).
  QCoro::Task<void> deleteCharacterWorkspace(QString characterId, CharacterDeletionDecision decision);

 private:
  NovelCharacterLinkRepository& m_links;
  WorkspaceProjectionCache& m_cache;
  DeleteOperation m_deleteCharacter;
};

}  // namespace zelk
