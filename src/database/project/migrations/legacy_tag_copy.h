#pragma once
// The upgrade to schema 15 copies the first form of tags (free texts in
// `asset_tags`) into `tags` and `asset_tag_links`. The texts are normalised by
// SQLite's own trim and lower inside the statements: they strip only spaces
// and fold only ASCII letters, and the copied tag ids depend on exactly that,
// so the copy must not be redone with other string functions.
#include <array>

namespace zelk {

// One `tags` row per asset and normalised text, for assets that still exist;
// an existing id is left alone.
extern const char kLegacyTagCopyTagsSql[];

// One link per asset and normalised text, also for assets that no longer
// exist; an existing link is left alone.
extern const char kLegacyTagCopyLinksSql[];

// Both statements in the order the upgrade runs them.
extern const std::array<const char*, 2> kLegacyTagCopyStatements;

}  // namespace zelk
