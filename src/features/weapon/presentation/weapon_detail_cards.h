#pragma once
// The read-only cards of the weapon board and the rules behind their texts.
#include "features/weapon/domain/weapon_model.h"
#include "features/weapon/domain/weapon_workspace_data.h"

#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace zelk {

class BoardCard;

// The five texts the board derives once and hands to several cards.
struct WeaponSpecificationData {
  QString type;
  QString length;
  QString weight;
  QString material;
  QString energy;
  bool operator==(const WeaponSpecificationData&) const = default;
};

// "850 mm", "12.5 kg"; the em dash alone without a value.
QString weaponNumber(std::optional<double> value, const QString& unit);
// A measurement's value, a blank and its unit, also when the unit is empty.
QString weaponMeasurementText(const WeaponMeasurementInfo& measurement);
WeaponSpecificationData weaponSpecification(const std::optional<WeaponModel>& weapon);

// The references by their type in lower case: detail (a detail, close-up
// or texture), exploded (exploded or component; a type may be in both) and
// orthographic (in neither), each in the given order.
struct WeaponReferenceGroups {
  std::vector<WeaponReferenceInfo> detail;
  std::vector<WeaponReferenceInfo> exploded;
  std::vector<WeaponReferenceInfo> orthographic;
};
WeaponReferenceGroups weaponReferenceGroups(const std::vector<WeaponReferenceInfo>& references);

BoardCard* weaponSpecificationCard(const WeaponSpecificationData& specification, const QString& title,
                                   const QString& description, bool showRows);
BoardCard* weaponColorPaletteCard(const std::vector<WeaponColorInfo>& colors);
BoardCard* weaponComponentsCard(const std::vector<WeaponComponentInfo>& components);
BoardCard* weaponDimensionsCard(const QString& length, const QString& weight,
                                const std::vector<WeaponMeasurementInfo>& measurements, const QString& title);
BoardCard* weaponEnergyCard(const QString& energy, const QString& core, const std::optional<WeaponEnergyInfo>& profile,
                            const QString& title);
BoardCard* weaponVariantsCard(const std::vector<WeaponVariantInfo>& variants);
BoardCard* weaponReferencesCard(const std::vector<WeaponReferenceInfo>& references);
BoardCard* weaponReferenceGalleryCard(const QString& title, const std::vector<WeaponReferenceInfo>& references,
                                      const QString& emptyText, const QString& packageRoot);
BoardCard* weaponBoardPanel(const QString& title, QWidget* content);

}  // namespace zelk
