/*
 * Plain value structs that carry a weapon's child rows from the repository to the cards. The
 * defaulted comparisons go member by member and, for the vectors, element by element, so two
 * bundles with the same entries in a different order are unequal.
 */
#pragma once
// What the weapon workspace shows besides the weapon row; each list in the
// order its reader gives.
#include <QString>

#include <optional>
#include <vector>

namespace zelk {

struct WeaponComponentInfo {
  QString name;
  bool operator==(const WeaponComponentInfo&) const = default;
};

struct WeaponMeasurementInfo {
  QString label;
  double value = 0;
  QString unit;
  bool operator==(const WeaponMeasurementInfo&) const = default;
};

struct WeaponColorInfo {
  QString name;
  QString hexValue;
  QString usage;
  bool operator==(const WeaponColorInfo&) const = default;
};

struct WeaponEnergyInfo {
  QString activation;
  QString emissionColor;
  bool operator==(const WeaponEnergyInfo&) const = default;
};

struct WeaponVariantInfo {
  QString name;
  bool operator==(const WeaponVariantInfo&) const = default;
};

struct WeaponReferenceInfo {
  QString referenceType;
  QString filePath;
  bool operator==(const WeaponReferenceInfo&) const = default;
};

struct WeaponWorkspaceData {
  std::vector<WeaponComponentInfo> components;
  std::vector<WeaponMeasurementInfo> measurements;
  std::vector<WeaponColorInfo> colors;
  // Unset when the weapon has no energy profile; a profile with blank texts is still set.
  std::optional<WeaponEnergyInfo> energy;
  std::vector<WeaponVariantInfo> variants;
  std::vector<WeaponReferenceInfo> references;

  bool operator==(const WeaponWorkspaceData&) const = default;

  // Shared by every caller that has nothing to read.
  static const WeaponWorkspaceData& empty();
};

inline const WeaponWorkspaceData& WeaponWorkspaceData::empty() {
  // Created on first use and alive until the program ends, so the reference can be kept. It is
  // const because its callers share the one object.
  static const WeaponWorkspaceData value;
  return value;
}

}  // namespace zelk
