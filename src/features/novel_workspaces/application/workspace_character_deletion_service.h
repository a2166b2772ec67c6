#pragma once
// Deleting a character without leaving novels linked to it: the review
// lists the novels that link it, the deletion unlinks them and deletes the
// character's rows in one transaction, then drops the novels' cached
// projections and removes the character's files. The novels' folders stay
// as they are.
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
  // The character's own delete, in two steps: its rows, inside the
  // transaction that unlinks it, and its files, once that has committed.
  struct DeleteOperation {
    std::function<void(const QString& characterId)> deleteRows;
    std::function<QCoro::Task<void>(QString characterId)> removeFiles;
  };

  WorkspaceCharacterDeletionService(NovelCharacterLinkRepository& links, WorkspaceProjectionCache& cache,
                                    DeleteOperation deleteCharacter)
      : m_links(links), m_cache(cache), m_deleteCharacter(std::move(deleteCharacter)) {}

  QCoro::Task<CharacterDeletionReview> review(QString characterId) const;
  // The unlinks and the rows commit together or not at all; a failure to
  // remove the files afterwards leaves the character deleted.
  QCoro::Task<void> deleteCharacterWorkspace(QString characterId, CharacterDeletionDecision decision);

 private:
  NovelCharacterLinkRepository& m_links;
  WorkspaceProjectionCache& m_cache;
  DeleteOperation m_deleteCharacter;
};

}  // namespace zelk
