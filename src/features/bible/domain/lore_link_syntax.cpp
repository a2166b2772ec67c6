/*
 * Finds the unfinished "[[name" left of the caret and ranks catalogue entities against it. The
 * query and the entity names go through the same normalisation, so case and runs of whitespace do
 * not affect a match. Nothing is cached between calls: names are normalised afresh each time.
 */
#include "features/bible/domain/lore_link_syntax.h"

#include <QRegularExpression>

#include <algorithm>
#include <set>

namespace zelk {

QString LoreEntityRef::normalizeName(const QString& name) {
  // Compiled once, on the first call. Runs collapse before the trim, so "  Old   Town " becomes
  // "old town".
  static const QRegularExpression runs(QStringLiteral("\\s+"));
  return name.toLower().replace(runs, QStringLiteral(" ")).trimmed();
}

std::optional<QString> LoreLinkSyntax::activeQueryAt(const QString& text, qsizetype caret) {
  caret = std::clamp<qsizetype>(caret, 0, text.size());
  for (qsizetype i = caret - 1; i >= 0; --i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) return std::nullopt;
    // The scan runs right to left and a '[' counts only if another follows it: for "[[ab" with the
    // caret at 4 it stops at index 0 and returns "ab".
    if (c != QLatin1Char('[') || i + 1 >= text.size() || text.at(i + 1) != QLatin1Char('[')) continue;
    if (i > 0 && text.at(i - 1) == QLatin1Char('\\')) return std::nullopt;
    const qsizetype start = i + 2;
    if (start > caret) return std::nullopt;
    const QString query = text.mid(start, caret - start);
    if (query.contains(QStringLiteral("]]"))) return std::nullopt;
    return query;
  }
  return std::nullopt;
}

std::vector<LoreEntityRef> LoreLinkSuggester::suggest(const std::vector<LoreEntityRef>& catalog,
                                                      const QString& query) {
  const QString needle = LoreEntityRef::normalizeName(query);
  if (needle.isEmpty()) return {};
  struct Ranked {
    const LoreEntityRef* entity;
    QString name;
    int score;
  };
  std::vector<Ranked> ranked;
  std::set<QString> seen;
  for (const LoreEntityRef& entity : catalog) {
    QString name = LoreEntityRef::normalizeName(entity.name);
    if (name.isEmpty() || !seen.insert(name).second) continue;
    const int score = name == needle ? 300 : name.startsWith(needle) ? 200 : name.contains(needle) ? 100 : 0;
    // The pointer refers into the caller's catalogue, which is not changed during the call;
    // entities are copied only once they make the final list.
    if (score > 0) ranked.push_back({&entity, std::move(name), score});
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
    return a.score != b.score ? a.score > b.score : a.name < b.name;
  });
  std::vector<LoreEntityRef> best;
  for (const Ranked& r : ranked) {
    if (static_cast<int>(best.size()) == kMaxResults) break;
    best.push_back(*r.entity);
  }
  return best;
}

std::optional<LoreEntityRef> LoreLinkSuggester::exactMatchOf(const std::vector<LoreEntityRef>& catalog,
                                                             const QString& name) {
  const QString wanted = LoreEntityRef::normalizeName(name);
  for (const LoreEntityRef& entity : catalog) {
    if (LoreEntityRef::normalizeName(entity.name) == wanted) return entity;
  }
  return std::nullopt;
}

}  // namespace zelk
