#pragma once
// What the supporting asset workspace reads and writes besides the asset row
// itself: the kind's three specification columns and the name and
// description of "Edit details".
#include "core/time/date_time.h"
#include "database/project/tables/supporting_asset_profiles.h"

#include <QString>

#include <array>
#include <optional>

namespace zelk {

class ProjectDatabase;

std::optional<db::SupportingAssetProfile> readSupportingAssetProfile(ProjectDatabase& database,
                                                                     const QString& assetId);

// The value of one specification column (SQL name) of a row; empty for NULL.
QString supportingSpecificationValue(const db::SupportingAssetProfile& row, const QString& column);

// One insert-or-update of the asset id, the type and the kind's three
// columns (trimmed, empty as NULL); the other kinds' columns keep their
// values. Throws ArgumentError for a type without a specification.
void saveSupportingSpecification(ProjectDatabase& database, const QString& assetId, const QString& type,
                                 const std::array<QString, 3>& texts);

// Sets the asset's name, description and update time and, in the same
// transaction, the name of its own prop or vehicle row where one exists
// (the props listing sorts and shows that name).
void editSupportingAssetDetails(ProjectDatabase& database, const QString& assetId, const QString& name,
                                const QString& description, const DateTime& now);

}  // namespace zelk
