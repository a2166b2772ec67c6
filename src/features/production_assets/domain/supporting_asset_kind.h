#pragma once
// How the supporting asset workspace names each stored type, and the three
// specification fields of the kinds that have them (columns of
// `supporting_asset_profiles`).
#include <QString>

#include <array>

namespace zelk {

// "Armor", "Accessory", "Item", "Hair Variation"; any other type with its
// underscores as blanks.
QString supportingAssetKindLabel(const QString& type);
QString supportingAssetKindIcon(const QString& type);

struct SupportingSpecificationField {
  QString label;
  QString column;  // SQL name
};

struct SupportingSpecification {
  QString heading;
  QString saveLabel;
  std::array<SupportingSpecificationField, 3> fields;
};

bool hasSupportingSpecification(const QString& type);
// Throws ArgumentError for a type without one.
const SupportingSpecification& supportingSpecification(const QString& type);

}  // namespace zelk
