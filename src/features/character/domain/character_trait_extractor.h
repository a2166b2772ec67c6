#pragma once
// Trait extraction without a provider: the instruction text for a language
// model, the parser of its JSON reply into quoted proposals, and how one
// proposal changes a character. Lengths are UTF-16 code units.
#include "features/character/domain/character_model.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace zelk {

struct TraitCitation {
  qint64 chapter = 0;
  QString quote;
  bool operator==(const TraitCitation&) const = default;
};

struct TraitProposal {
  QString field;
  QString value;
  std::vector<TraitCitation> citations;
  bool operator==(const TraitProposal&) const = default;
};

struct TraitProposalResult {
  std::vector<TraitProposal> proposals;
  QStringList unknown;
  bool operator==(const TraitProposalResult&) const = default;
};

class CharacterTraitExtractor {
 public:
  static constexpr int kManuscriptLimit = 24000;
  // In the order the prompt lists them.
  static const QStringList& fieldNames();

  // ArgumentError "Manuscript excerpt must not be empty." for a blank one.
  static QString buildExtractionPrompt(const QString& characterName, const QString& manuscript);
  // FormatException with the reply's fault; nothing is returned in part.
  static TraitProposalResult parseProposals(const QString& reply);
  // The first kManuscriptLimit units and "\n[...]" when longer.
  static QString capManuscript(const QString& manuscript);
};

// A copy of `character` with the one field set from `value`; a number that
// cannot be read leaves the field as it was. StateError for a name that is
// no trait field.
CharacterModel applyTraitToModel(const CharacterModel& character, const QString& field, const QString& value);

}  // namespace zelk
