#pragma once
// Trait extraction over one open project: its novels, the passages of one
// novel that name a character, and one exchange with a language model
// through the `generate` function the caller passes. Writes nothing.
#include "features/character/domain/character_trait_extractor.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

namespace zelk {

class ProjectDatabase;

struct NovelOption {
  QString id;
  QString title;
  bool operator==(const NovelOption&) const = default;
};

class CharacterTraitExtractionService {
 public:
  using Generate = std::function<QCoro::Task<QString>(QString prompt)>;

  // Every story of the project, in the database's order.
  static QCoro::Task<std::vector<NovelOption>> listNovels(ProjectDatabase& database, QString projectId);
  // The chapters whose kept drafts name the character (case ignored), each
  // under "== Chapter <N>: <title> ==", N counting every chapter; empty when
  // none does. Reads one chapter per turn of the event loop and stops once
  // the limit is reached. StateError "Story not found" for a foreign story.
  static QCoro::Task<QString> buildManuscript(ProjectDatabase& database, QString characterName, QString projectId,
                                              QString novelId);
  // Fails before `generate` runs on a blank manuscript.
  static QCoro::Task<TraitProposalResult> extractProposals(QString characterName, Generate generate,
                                                           QString manuscript);
};

}  // namespace zelk
