/*
 * Keeps a lore catalog ready for name lookups by normalising each name once, when it is added.
 * Entities, normalised names and repeat flags lie in three vectors that share one index, so
 * whatever adds to one must add to all. Suggestions are ranked by how well a name fits and skip
 * repeats; the exact lookup returns the first holder of a name.
 */
#include "features/bible/domain/lore_catalog_index.h"

#include <algorithm>
#include <unordered_set>

namespace zelk {

LoreCatalogIndex::LoreCatalogIndex(std::vector<LoreEntityRef> catalog) {
  m_entities.reserve(catalog.size());
  m_names.reserve(catalog.size());
  m_repeated.reserve(catalog.size());
  std::unordered_set<QString> seen;
  for (LoreEntityRef& entity : catalog) {
    QString name = LoreEntityRef::normalizeName(entity.name);
    // insert() reports false for a name already seen: "Ash", "Elm", " ash " give the flags false,
    // false, true. This has to run before the name is moved away.
    m_repeated.push_back(!seen.insert(name).second);
    m_names.push_back(std::move(name));
    m_entities.push_back(std::move(entity));
  }
}

void LoreCatalogIndex::append(LoreEntityRef entity) {
  QString name = LoreEntityRef::normalizeName(entity.name);
  // Searched before the name is added, or it would find itself and be flagged as a repeat.
  m_repeated.push_back(std::find(m_names.begin(), m_names.end(), name) != m_names.end());
  m_names.push_back(std::move(name));
  m_entities.push_back(std::move(entity));
}

std::vector<LoreEntityRef> LoreCatalogIndex::suggest(const QString& query, int maxResults) const {
  const QString needle = LoreEntityRef::normalizeName(query);
  // Every name contains the empty text, so a blank query would otherwise suggest the whole
  // catalog.
  if (needle.isEmpty()) return {};
  struct Ranked {
    std::size_t index;
    int score;
  };
  std::vector<Ranked> ranked;
  for (std::size_t i = 0; i < m_names.size(); ++i) {
    const QString& name = m_names[i];
    if (name.isEmpty() || m_repeated[i]) continue;
    // For the query "ash", "ash" scores 300, "ashen" 200, "cash" 100 and "elm" 0, which drops it.
    const int score = name == needle ? 300 : name.startsWith(needle) ? 200 : name.contains(needle) ? 100 : 0;
    if (score > 0) ranked.push_back({i, score});
  }
  const auto better = [this](const Ranked& a, const Ranked& b) {
    return a.score != b.score ? a.score > b.score : m_names[a.index] < m_names[b.index];
  };
  // A negative limit is raised to 0 before the cast, which would turn it into a huge unsigned
  // number. The limit also never exceeds the matches, so the sort range stays inside the vector.
  const std::size_t kept = std::min<std::size_t>(ranked.size(), static_cast<std::size_t>(std::max(maxResults, 0)));
  std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(kept), ranked.end(),
                    [&](const Ranked& a, const Ranked& b) {
                      // Equal names keep the catalogue's order.
                      if (better(a, b)) return true;
                      if (better(b, a)) return false;
                      return a.index < b.index;
                    });
  std::vector<LoreEntityRef> best;
  best.reserve(kept);
  for (std::size_t i = 0; i < kept; ++i) best.push_back(m_entities[ranked[i].index]);
  return best;
}

std::optional<LoreEntityRef> LoreCatalogIndex::exactMatchOf(const QString& name) const {
  const QString wanted = LoreEntityRef::normalizeName(name);
  for (std::size_t i = 0; i < m_names.size(); ++i) {
    if (m_names[i] == wanted) return m_entities[i];
  }
  return std::nullopt;
}

}  // namespace zelk
