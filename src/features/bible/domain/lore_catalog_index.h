#pragma once
// The lore catalogue with each name normalised once, for ranking while the
// writer types: a keystroke compares against the stored forms only.
#include "features/bible/domain/bible_models.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelk {

class LoreCatalogIndex {
 public:
  LoreCatalogIndex() = default;
  explicit LoreCatalogIndex(std::vector<LoreEntityRef> catalog);

  void append(LoreEntityRef entity);
  const std::vector<LoreEntityRef>& entities() const { return m_entities; }

  // As LoreLinkSuggester::suggest and exactMatchOf over the same catalogue.
  std::vector<LoreEntityRef> suggest(const QString& query, int maxResults) const;
  std::optional<LoreEntityRef> exactMatchOf(const QString& name) const;

 private:
  std::vector<LoreEntityRef> m_entities;
  std::vector<QString> m_names;
  // Whether the normalised name appeared earlier: only the first of a name
  // can be suggested.
  std::vector<bool> m_repeated;
};

}  // namespace zelk
