#pragma once
// Categories of production assets as stored in creatures.category and
// props.category. The tables accept any text there; readers map a text that
// names no category (other spellings, other case, the empty text) to the
// catch-all value.
#include <QString>
#include <QStringView>

#include <array>

namespace zelk {

enum class CreatureCategory { animal, companion, monster, dragon, spirit, synthetic, biological, hybrid, unknown };
inline constexpr std::array kCreatureCategories = {
    CreatureCategory::animal,    CreatureCategory::companion,  CreatureCategory::monster,
    CreatureCategory::dragon,    CreatureCategory::spirit,     CreatureCategory::synthetic,
    CreatureCategory::biological, CreatureCategory::hybrid,    CreatureCategory::unknown,
};

QString toText(CreatureCategory value);
QString toQualifiedText(CreatureCategory value);
// A text that names no category gives `unknown`.
CreatureCategory parseCreatureCategory(QStringView text);

enum class PropCategory {
  handheld,
  furniture,
  technology,
  container,
  document,
  decoration,
  food,
  tool,
  device,
  interactive,
  background,
  storyCritical,
  other,
};
inline constexpr std::array kPropCategories = {
    PropCategory::handheld,    PropCategory::furniture,  PropCategory::technology,    PropCategory::container,
    PropCategory::document,    PropCategory::decoration, PropCategory::food,          PropCategory::tool,
    PropCategory::device,      PropCategory::interactive, PropCategory::background,   PropCategory::storyCritical,
    PropCategory::other,
};

QString toText(PropCategory value);
QString toQualifiedText(PropCategory value);
// A text that names no category gives `other`.
PropCategory parsePropCategory(QStringView text);

}  // namespace zelk
