/*
 * Plain value types that carry the workspace's detail lists from the repository to the cards.
 * Equality goes member by member and entry by entry, so the same entries in another order count as
 * a different bundle.
 */
#pragma once
// What the wardrobe workspace shows besides the wardrobe row; each list in
// the order its reader gives.
#include <QString>

#include <vector>

namespace zelk {

struct WardrobeComponentInfo {
  QString name;
  QString componentType;
  QString material;
  QString fabric;
  bool operator==(const WardrobeComponentInfo&) const = default;
};

struct WardrobeColorInfo {
  QString name;
  // Stays as text here; the palette card turns it into a colour when it builds the swatch.
  QString hexValue;
  bool operator==(const WardrobeColorInfo&) const = default;
};

struct WardrobeVariantInfo {
  QString name;
  bool isDefault = false;
  bool operator==(const WardrobeVariantInfo&) const = default;
};

struct WardrobeReferenceInfo {
  QString referenceType;
  QString filePath;
  bool operator==(const WardrobeReferenceInfo&) const = default;
};

struct WardrobeWorkspaceData {
  std::vector<WardrobeComponentInfo> components;
  std::vector<WardrobeColorInfo> colors;
  std::vector<WardrobeVariantInfo> variants;
  std::vector<WardrobeReferenceInfo> references;

  bool operator==(const WardrobeWorkspaceData&) const = default;

  static const WardrobeWorkspaceData& empty();
};

// One constant, built on first use and shared by all callers; it is returned by const reference,
// so a caller that wants to change it needs a copy.
inline const WardrobeWorkspaceData& WardrobeWorkspaceData::empty() {
  static const WardrobeWorkspaceData value;
  return value;
}

}  // namespace zelk
