/*
 * Converts creature and prop categories to and from text, one table per enumeration. Unlike
 * parsers that throw, these fall back to a catch-all category, so an unexpected text doesn't stop
 * a row from being read.
 */
#include "database/project/enums/production_enums.h"

#include "database/project/enums/stored_enum_names.h"

namespace zelk {
namespace {

// Texts are in declaration order, as are the prop names below.
constexpr stored_enum::Names<CreatureCategory, kCreatureCategories.size()> kCreatureNames{
    QLatin1String("CreatureCategory"),
    {QLatin1String("animal"), QLatin1String("companion"), QLatin1String("monster"), QLatin1String("dragon"),
     QLatin1String("spirit"), QLatin1String("synthetic"), QLatin1String("biological"), QLatin1String("hybrid"),
     QLatin1String("unknown")}};

constexpr stored_enum::Names<PropCategory, kPropCategories.size()> kPropNames{
    QLatin1String("PropCategory"),
    {QLatin1String("handheld"), QLatin1String("furniture"), QLatin1String("technology"),
     QLatin1String("container"), QLatin1String("document"), QLatin1String("decoration"), QLatin1String("food"),
     QLatin1String("tool"), QLatin1String("device"), QLatin1String("interactive"), QLatin1String("background"),
     QLatin1String("storyCritical"), QLatin1String("other")}};

}  // namespace

QString toText(CreatureCategory value) { return kCreatureNames.nameOf(value); }
QString toQualifiedText(CreatureCategory value) { return kCreatureNames.qualifiedNameOf(value); }
// The catch-all is also a stored name, so the result can't tell a row holding "unknown" from one
// holding an unrecognised text such as "Dragon".
CreatureCategory parseCreatureCategory(QStringView text) {
  return kCreatureNames.parseOr(text, CreatureCategory::unknown);
}

QString toText(PropCategory value) { return kPropNames.nameOf(value); }
QString toQualifiedText(PropCategory value) { return kPropNames.qualifiedNameOf(value); }
// The same holds for other: "storycritical" and "other" give the same value.
PropCategory parsePropCategory(QStringView text) { return kPropNames.parseOr(text, PropCategory::other); }

}  // namespace zelk
