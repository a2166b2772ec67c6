/*
 * Turns the search line into a query and tests assets against it. The text is split at white
 * space, and each piece becomes a type, a tag, the favourites flag or a free word; the free words
 * are joined again into one needle. filterAssets parses and folds once and then puts each asset
 * through the same test that assetPasses uses for a single one. Tags and needle are lower-cased
 * here because they are compared with the folded copies each asset carries.
 */
#include "features/assets/domain/asset_search_query.h"

#include <QSet>

#include <algorithm>

namespace zelk {

namespace {

// Pieces between runs of white space (Unicode's, as QChar knows it).
QStringList tokensOf(const QString& query) {
  QStringList tokens;
  qsizetype start = -1;
  // Runs one step past the end and counts that position as white space, so a last token without a
  // trailing blank is closed too. The size test comes first, which keeps at() within range.
  for (qsizetype i = 0; i <= query.size(); ++i) {
    const bool space = i == query.size() || query.at(i).isSpace();
    if (space && start >= 0) {
      tokens << query.mid(start, i - start);
      start = -1;
    } else if (!space && start < 0) {
      start = i;
    }
  }
  return tokens;
}

void addType(AssetSearchQuery& query, AssetType type) {
  if (std::find(query.types.begin(), query.types.end(), type) == query.types.end()) query.types.push_back(type);
}

// `seen` holds the tags already taken, so a query of many tags costs no
// more than one pass over them.
void addTag(AssetSearchQuery& query, QSet<QString>& seen, const QString& tag) {
  if (!tag.isEmpty() && !seen.contains(tag)) {
    seen.insert(tag);
    query.tags << tag;
  }
}

}  // namespace

std::optional<AssetType> SearchQueryParser::kindNamed(const QString& value) {
  for (AssetType type : allAssetTypes()) {
    if (assetTypeName(type).compare(value, Qt::CaseInsensitive) == 0) return type;
  }
  return std::nullopt;
}

AssetSearchQuery SearchQueryParser::parse(const QString& input) {
  AssetSearchQuery query;
  QSet<QString> seenTags;
  QStringList words;
  QString pending;
  for (const QString& token : tokensOf(input)) {
    // A key with nothing after its colon takes the whole next token as its value, so "tag: red"
    // gives the same tag as "tag:red". Even a token with a colon is taken this way: "tag: a:b"
    // gives the tag "a:b".
    if (!pending.isEmpty()) {
      const QString value = token.trimmed().toLower();
      if (pending == QLatin1String("tag")) {
        addTag(query, seenTags, value);
      } else if (const std::optional<AssetType> kind = kindNamed(value)) {
        addType(query, *kind);
      }
      pending.clear();
      continue;
    }
    const qsizetype colon = token.indexOf(QLatin1Char(':'));
    // Position 0 counts as no key as well as -1, so ":red" stays a free word.
    if (colon <= 0) {
      words << token;
      continue;
    }
    const QString key = token.left(colon).toLower();
    const QString value = token.mid(colon + 1).trimmed().toLower();
    const bool isTag = key == QLatin1String("tag");
    const bool isType = key == QLatin1String("type");
    if (value.isEmpty() && (isTag || isType)) {
      pending = key;
    } else if (isType) {
      if (const std::optional<AssetType> kind = kindNamed(value)) {
        addType(query, *kind);
      } else {
        words << token;
      }
    } else if (isTag) {
      addTag(query, seenTags, value);
    } else if (key == QLatin1String("favorite") &&
               (value == QLatin1String("true") || value == QLatin1String("false"))) {
      // "favorite:false" is taken out of the free words but does not clear a flag set by an
      // earlier "favorite:true".
      if (value == QLatin1String("true")) query.favoritesOnly = true;
    } else {
      words << token;
    }
  }
  query.text = words.join(QLatin1Char(' '));
  return query;
}

namespace {

bool passes(const SearchableAsset& asset, const AssetSearchQuery& query, const QString& needle,
            std::optional<AssetType> kindFilter, bool favoritesChip) {
  if (kindFilter && *kindFilter != asset.kind) return false;
  // Several types widen the result, since an asset has one kind, while several tags narrow it:
  // each must equal one of the asset's tags in full.
  if (!query.types.empty() && std::find(query.types.begin(), query.types.end(), asset.kind) == query.types.end()) {
    return false;
  }
  if ((favoritesChip || query.favoritesOnly) && !asset.favorite) return false;
  for (const QString& tag : query.tags) {
    if (!asset.foldedTags.contains(tag)) return false;
  }
  if (needle.isEmpty()) return true;
  // The needle is matched as one phrase within one text: "red hat" needs both words side by side,
  // and "re" finds a tag "red".
  if (asset.foldedName.contains(needle) || asset.foldedDescription.contains(needle)) return true;
  return std::any_of(asset.foldedTags.begin(), asset.foldedTags.end(),
                     [&needle](const QString& tag) { return tag.contains(needle); });
}

}  // namespace

bool assetPasses(const SearchableAsset& asset, const AssetSearchQuery& query, std::optional<AssetType> kindFilter,
                 bool favoritesChip) {
  return passes(asset, query, query.text.trimmed().toLower(), kindFilter, favoritesChip);
}

SearchableAssetList filterAssets(const SearchableAssetList& source, const QString& searchText,
                                 std::optional<AssetType> kindFilter, bool favoritesChip) {
  const AssetSearchQuery query = SearchQueryParser::parse(searchText);
  const QString needle = query.text.trimmed().toLower();
  SearchableAssetList passing;
  for (const SearchableAssetRef& asset : source) {
    if (passes(*asset, query, needle, kindFilter, favoritesChip)) passing.push_back(asset);
  }
  return passing;
}

}  // namespace zelk
