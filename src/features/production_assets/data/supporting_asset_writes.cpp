#include "features/production_assets/data/supporting_asset_writes.h"

#include "database/project/project_database.h"
#include "database/project/tables/assets.h"
#include "database/project/tables/props.h"
#include "features/production_assets/domain/supporting_asset_kind.h"

namespace zelk {

namespace {

using Slot = sql::Value<std::optional<QString>> db::SupportingAssetProfilesCompanion::*;

Slot slotOf(const QString& column) {
  using C = db::SupportingAssetProfilesCompanion;
  static const std::array<std::pair<const char*, Slot>, 11> slots{{
      {"protection", &C::protection},
      {"material", &C::material},
      {"condition", &C::condition},
      {"category", &C::category},
      {"significance", &C::significance},
      {"purpose", &C::purpose},
      {"usage_rules", &C::usageRules},
      {"item_state", &C::itemState},
      {"hair_style", &C::hairStyle},
      {"hair_color", &C::hairColor},
      {"hair_length", &C::hairLength},
  }};
  for (const auto& [name, slot] : slots) {
    if (column == QLatin1String(name)) return slot;
  }
  throw ArgumentError(QStringLiteral("Unknown specification column: ") + column);
}

}  // namespace

QString supportingSpecificationValue(const db::SupportingAssetProfile& row, const QString& column) {
  using R = db::SupportingAssetProfile;
  static const std::array<std::pair<const char*, const std::optional<QString>& (R::*)() const>, 11> getters{{
      {"protection", &R::protection},
      {"material", &R::material},
      {"condition", &R::condition},
      {"category", &R::category},
      {"significance", &R::significance},
      {"purpose", &R::purpose},
      {"usage_rules", &R::usageRules},
      {"item_state", &R::itemState},
      {"hair_style", &R::hairStyle},
      {"hair_color", &R::hairColor},
      {"hair_length", &R::hairLength},
  }};
  for (const auto& [name, getter] : getters) {
    if (column == QLatin1String(name)) return (row.*getter)().value_or(QString());
  }
  throw ArgumentError(QStringLiteral("Unknown specification column: ") + column);
}

std::optional<db::SupportingAssetProfile> readSupportingAssetProfile(ProjectDatabase& database,
                                                                     const QString& assetId) {
  return database.selectOne<db::SupportingAssetProfilesTable>(
      {.where = db::SupportingAssetProfilesTable::assetId.equals(assetId)});
}

void saveSupportingSpecification(ProjectDatabase& database, const QString& assetId, const QString& type,
                                 const std::array<QString, 3>& texts) {
  const SupportingSpecification& specification = supportingSpecification(type);
  db::SupportingAssetProfilesCompanion row = db::SupportingAssetProfilesCompanion::insert(assetId, type);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const QString trimmed = texts[i].trimmed();
    row.*slotOf(specification.fields[i].column) =
        trimmed.isEmpty() ? std::optional<QString>() : std::optional<QString>(trimmed);
  }
  database.insertOnConflictUpdate(row);
}

void editSupportingAssetDetails(ProjectDatabase& database, const QString& assetId, const QString& name,
                                const QString& description, const DateTime& now) {
  database.transaction([&] {
    database.update(db::AssetsCompanion{.name = name, .description = description, .updatedAt = now},
                    db::AssetsTable::id.equals(assetId));
    database.update(db::PropsCompanion{.name = name}, db::PropsTable::assetId.equals(assetId));
    database.execute(QStringLiteral("UPDATE vehicles SET name = ? WHERE asset_id = ?"), {name, assetId});
  });
}

}  // namespace zelk
