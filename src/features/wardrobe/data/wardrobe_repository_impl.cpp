/*
 * Reads wardrobe rows through the DAO and copies them into domain structs, so callers do not
 * depend on the database's row types. The methods are coroutines to fit the interface, but they
 * await nothing: the queries run synchronously on the calling thread.
 */
#include "features/wardrobe/data/wardrobe_repository_impl.h"

#include "database/project/daos/wardrobe_dao.h"
#include "database/project/project_database.h"

namespace zelk {

namespace {

// The values are matched to WardrobeModel by position. Its ten fields are all QString, so a
// swapped pair could compile unnoticed; a change in the struct's field order must be made here
// too.
WardrobeModel modelOf(const db::Wardrobe& row) {
  return WardrobeModel{row.assetId(), row.projectId(),       row.name(),   row.category(), row.description(),
                       row.primaryMaterial(), row.fabric(), row.fit(), row.style(),    row.notes()};
}

}  // namespace

QCoro::Task<std::vector<WardrobeModel>> WardrobeRepositoryImpl::getWardrobes() {
  std::vector<WardrobeModel> out;
  for (const db::Wardrobe& row : m_database->wardrobeDao().getWardrobes(m_projectId)) out.push_back(modelOf(row));
  co_return out;
}

QCoro::Task<std::optional<WardrobeModel>> WardrobeRepositoryImpl::getWardrobe(QString assetId) {
  const std::optional<db::Wardrobe> row = m_database->wardrobeDao().getWardrobe(assetId);
  if (!row) co_return std::nullopt;
  co_return modelOf(*row);
}

// An asset with no detail rows gives four empty lists, which compare equal to
// WardrobeWorkspaceData::empty(). The result therefore cannot tell a missing asset from one
// without details.
QCoro::Task<WardrobeWorkspaceData> WardrobeRepositoryImpl::getWorkspaceData(QString assetId) {
  WardrobeDao& dao = m_database->wardrobeDao();
  const auto components = dao.getComponents(assetId);
  const auto colors = dao.getColors(assetId);
  const auto variants = dao.getVariants(assetId);
  const auto references = dao.getReferences(assetId);

  WardrobeWorkspaceData data;
  for (const auto& row : components) {
    data.components.push_back({row.name(), row.componentType(), row.material(), row.fabric()});
  }
  for (const auto& row : colors) data.colors.push_back({row.name(), row.hexValue()});
  for (const auto& row : variants) data.variants.push_back({row.name(), row.isDefault()});
  for (const auto& row : references) data.references.push_back({row.referenceType(), row.filePath()});
  co_return data;
}

}  // namespace zelk
