/*
 * Reads wardrobes and the variants, references, colors and components that hang on them, and
 * applies partial edits to a wardrobe's poster fields. An edit turns each given field into a
 * present bundle slot and leaves the others absent, so the update skips them. The wardrobe and the
 * asset with the same id change in one transaction, which keeps the name they both store in step.
 */
#include "database/project/daos/wardrobe_dao.h"

#include "core/errors.h"
#include "database/project/daos/dao_statements.h"
#include "database/project/project_database.h"
#include "database/project/tables/assets.h"

namespace zelk {

using db::WardrobeColorsTable;
using db::WardrobeComponentsTable;
using db::WardrobeReferencesTable;
using db::WardrobesTable;
using db::WardrobeVariantsTable;

std::vector<db::Wardrobe> WardrobeDao::getWardrobes(const QString& projectId) {
  return m_database.wardrobes().select({.where = WardrobesTable::projectId.equals(projectId)});
}

std::optional<db::Wardrobe> WardrobeDao::getWardrobe(const QString& assetId) {
  return m_database.wardrobes().selectOne({.where = WardrobesTable::assetId.equals(assetId)});
}

std::vector<db::WardrobeVariant> WardrobeDao::getVariants(const QString& wardrobeId) {
  return m_database.wardrobeVariants().select({.where = WardrobeVariantsTable::wardrobeId.equals(wardrobeId)});
}

// The lowest priority number comes first, the opposite of ReferenceDao::list, which sorts from
// high to low.
std::vector<db::WardrobeReference> WardrobeDao::getReferences(const QString& wardrobeId) {
  return m_database.wardrobeReferences().select({
      .where = WardrobeReferencesTable::wardrobeId.equals(wardrobeId),
      .orderBy = {WardrobeReferencesTable::priority.asc()},
  });
}

std::vector<db::WardrobeColor> WardrobeDao::getColors(const QString& wardrobeId) {
  return m_database.wardrobeColors().select({
      .where = WardrobeColorsTable::wardrobeId.equals(wardrobeId),
      .orderBy = {WardrobeColorsTable::sortOrder.asc()},
  });
}

std::vector<db::WardrobeComponent> WardrobeDao::getComponents(const QString& wardrobeId) {
  return m_database.wardrobeComponents().select({
      .where = WardrobeComponentsTable::wardrobeId.equals(wardrobeId),
      .orderBy = {WardrobeComponentsTable::sortOrder.asc()},
  });
}

void WardrobeDao::updatePosterFields(const QString& assetId, const PosterFields& fields, const DateTime& changedAt) {
  m_database.transaction([&] {
    // Absent and empty are different: a description holding an empty string overwrites the stored
    // text, while one that is not given leaves it alone.
    const db::WardrobesCompanion changes{
        .name = presentIf(fields.name),
        .category = presentIf(fields.category),
        .description = presentIf(fields.description),
        .style = presentIf(fields.style),
    };
    const sql::Expr wardrobe = WardrobesTable::assetId.equals(assetId);
    // An edit that sets no field runs no update, so the row's existence is
    // asked directly; it still marks the asset as updated.
    const bool found = changes == db::WardrobesCompanion{}
                           ? m_database.wardrobes().selectOne({.where = wardrobe}).has_value()
                           : m_database.update(changes, wardrobe) > 0;
    // Thrown before the asset is touched and inside the transaction, so an unknown id leaves both
    // tables as they were.
    if (!found) throw StateError(QStringLiteral("Unknown wardrobe: ") + assetId);
    // The name slot is present only when the edit has a name. An edit of the style alone changes
    // the wardrobe's style and the asset's update time, and the asset keeps its name.
    m_database.update(db::AssetsCompanion{.name = presentIf(fields.name), .updatedAt = changedAt},
                      db::AssetsTable::id.equals(assetId));
  });
}

}  // namespace zelk
