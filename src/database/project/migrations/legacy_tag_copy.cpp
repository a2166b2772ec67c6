/*
 * Holds the two SQL statements of the tag copy and the array that fixes their order, tags before
 * links.
 */
#include "database/project/migrations/legacy_tag_copy.h"

namespace zelk {

// For asset a1, the texts ' Hero ' and 'hero' both give the id legacy_a1_hero, so the second
// insert is ignored.
const char kLegacyTagCopyTagsSql[] =
    "INSERT OR IGNORE INTO tags (id, project_id, name)\n"
    "SELECT 'legacy_' || asset_id || '_' || lower(trim(tag)), project_id, lower(trim(tag))\n"
    "FROM asset_tags\n"
    "JOIN assets ON assets.id = asset_tags.asset_id\n"
    "WHERE trim(tag) <> ''";

// The id expression must stay equal to the one above, or links would name tags that do not exist.
const char kLegacyTagCopyLinksSql[] =
    "INSERT OR IGNORE INTO asset_tag_links (asset_id, tag_id)\n"
    "SELECT asset_tags.asset_id, 'legacy_' || asset_tags.asset_id || '_' || lower(trim(asset_tags.tag))\n"
    "FROM asset_tags\n"
    "WHERE trim(asset_tags.tag) <> ''";

const std::array<const char*, 2> kLegacyTagCopyStatements = {kLegacyTagCopyTagsSql, kLegacyTagCopyLinksSql};

}  // namespace zelk
