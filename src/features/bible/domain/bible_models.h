#pragma once
// The project bible's domain models: bible entries, timeline eras,
// factions, and the entities a lore link can name.
#include "core/time/date_time.h"
#include "database/project/enums/bible_enums.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>

namespace zelk {

struct BibleEntry {
  QString id;
  QString projectId;
  BibleEntryType type = BibleEntryType::lore;
  QString title;
  QString content;
  CanonStatus canonStatus = CanonStatus::canon;
  QStringList tags;
  DateTime createdAt;
  DateTime updatedAt;
  bool operator==(const BibleEntry& other) const = default;
};

struct TimelineEraModel {
  QString id;
  QString projectId;
  QString name;
  QString description;
  std::int64_t orderIndex = 0;
  std::optional<QString> startLabel;
  std::optional<QString> endLabel;
  QString imagePath;

  TimelineEraModel copyWith(std::optional<std::int64_t> newOrderIndex,
                            std::optional<QString> newImagePath = std::nullopt) const {
    TimelineEraModel copy = *this;
    if (newOrderIndex) copy.orderIndex = *newOrderIndex;
    if (newImagePath) copy.imagePath = *newImagePath;
    return copy;
  }
  bool operator==(const TimelineEraModel& other) const = default;
};

// Empty texts where nothing is set.
struct FactionModel {
  QString assetId;
  QString projectId;
  QString name;
  QString description;
  QString ideology;
  QString status;
  QString headquarters;
  QString imagePath;

  FactionModel copyWith(QString newImagePath) const {
    FactionModel copy = *this;
    copy.imagePath = std::move(newImagePath);
    return copy;
  }
  bool operator==(const FactionModel& other) const = default;
};

// One entity a lore link can name; `kind` is "character", "environment",
// "faction", "species", "technology", "powerSystem" or "bible:" followed by
// the bible entry's type.
struct LoreEntityRef {
  QString id;
  QString name;
  QString kind;
  QString summary;

  // The form in which names are compared: lower case, white-space runs as
  // one space, trimmed.
  static QString normalizeName(const QString& name);
  bool operator==(const LoreEntityRef& other) const = default;
};

}  // namespace zelk
