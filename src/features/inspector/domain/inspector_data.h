#pragma once
// What the inspectors read about the selected asset, gathered by their
// providers.
#include "core/time/date_time.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zelk {

struct CharacterInspectorDetails {
  QString name;
  QString version;
  std::optional<DateTime> createdAt;
  std::optional<DateTime> updatedAt;
  QStringList tags;
  int referenceCount = 0;
  // Newest first.
  QStringList versionLabels;

  bool operator==(const CharacterInspectorDetails& other) const = default;
};

// Seven texts; length and variant read "—" when absent.
struct WeaponInspectorData {
  QString name;
  QString weaponType;
  QString primaryMaterial;
  QString lengthText;
  QString energyType;
  QString coreType;
  QString defaultVariant;

  bool operator==(const WeaponInspectorData& other) const = default;
};

struct WardrobeInspectorData {
  QString name;
  QString category;
  QString primaryMaterial;
  QString fabric;
  QString fit;
  QString style;
  QStringList variantNames;
  int incomingRelationCount = 0;

  bool operator==(const WardrobeInspectorData& other) const = default;
};

}  // namespace zelk
