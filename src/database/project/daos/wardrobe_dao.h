#pragma once
// A project's wardrobes with their satellite rows, for the workspaces and
// inspectors, and the one write the poster sheet makes.
#include "core/time/date_time.h"
#include "database/project/tables/wardrobes.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelk {

class ProjectDatabase;

class WardrobeDao {
 public:
  // The core fields a poster edit may change; absent ones stay as stored.
  struct PosterFields {
    std::optional<QString> name{};
    std::optional<QString> category{};
    // The poster's concept field.
    std::optional<QString> description{};
    std::optional<QString> style{};
  };

  explicit WardrobeDao(ProjectDatabase& database) : m_database(database) {}

  std::vector<db::Wardrobe> getWardrobes(const QString& projectId);
  std::optional<db::Wardrobe> getWardrobe(const QString& assetId);
  std::vector<db::WardrobeVariant> getVariants(const QString& wardrobeId);
  // Lowest priority first.
  std::vector<db::WardrobeReference> getReferences(const QString& wardrobeId);
  // By sort order.
  std::vector<db::WardrobeColor> getColors(const QString& wardrobeId);
  std::vector<db::WardrobeComponent> getComponents(const QString& wardrobeId);

  // In one transaction: the given fields of the wardrobe, then the asset's
  // name (when given) and its updated_at (always), so a rename on the poster
  // renames the asset too. An asset id without a wardrobe row fails with
  // StateError "Unknown wardrobe: <id>" and writes nothing.
  void updatePosterFields(const QString& assetId, const PosterFields& fields, const DateTime& changedAt);

 private:
  ProjectDatabase& m_database;
};

}  // namespace zelk
