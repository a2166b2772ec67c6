#pragma once
// Lore links while typing: the partial "[[name" at the caret, and the
// catalog entities that best match it. Pure functions on UTF-16 text.
#include "features/bible/domain/bible_models.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelk {

class LoreLinkSyntax {
 public:
  // The text typed after the nearest "[[" before the caret (possibly empty),
  // or none when the caret is not inside an unfinished link: no opener on
  // the caret's line, an escaped opener "\[[", a link already closed, or a
  // caret between the two brackets of the opener. The caret is clamped into
  // the text.
  static std::optional<QString> activeQueryAt(const QString& text, qsizetype caret);
};

class LoreLinkSuggester {
 public:
  static constexpr int kMaxResults = 8;

  // At most kMaxResults, best first: equal names, then names starting with
  // the query, then names containing it; equal scores by normalised name.
  // Of entities sharing a normalised name only the first in the catalog can
  // be suggested.
  static std::vector<LoreEntityRef> suggest(const std::vector<LoreEntityRef>& catalog, const QString& query);
  // The first entity whose normalised name equals the name's.
  static std::optional<LoreEntityRef> exactMatchOf(const std::vector<LoreEntityRef>& catalog, const QString& name);
};

}  // namespace zelk
