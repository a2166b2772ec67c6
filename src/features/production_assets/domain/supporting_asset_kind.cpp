/*
 * Describes the stored supporting asset types by their string keys: a display label, an icon name
 * and, for the types in the table, an editor heading, a save label and three label and column
 * pairs. Label and icon lookups fall back for an unknown key, while fetching a specification
 * throws, so callers ask hasSupportingSpecification first when the type may be another one. Keys
 * are compared exactly, including case.
 */
#include "features/production_assets/domain/supporting_asset_kind.h"

#include "core/errors.h"

#include <map>

namespace zelk {

namespace {

const std::map<QString, SupportingSpecification>& specifications() {
  // Built on the first call and then kept for the rest of the program, which is why
  // supportingSpecification can hand out a reference into it. The keys are repeated in the label
  // and icon functions, so a new type has to be entered in all three places.
  static const std::map<QString, SupportingSpecification> table{
      {QStringLiteral("armor"),
       {QStringLiteral("ARMOR SPECIFICATION"),
        QStringLiteral("Save Armor"),
        {{{QStringLiteral("Protection"), QStringLiteral("protection")},
          {QStringLiteral("Material"), QStringLiteral("material")},
          {QStringLiteral("Condition"), QStringLiteral("condition")}}}}},
      {QStringLiteral("accessory"),
       {QStringLiteral("ACCESSORY SPECIFICATION"),
        QStringLiteral("Save Accessory"),
        {{{QStringLiteral("Category"), QStringLiteral("category")},
          {QStringLiteral("Material"), QStringLiteral("material")},
          {QStringLiteral("Narrative significance"), QStringLiteral("significance")}}}}},
      {QStringLiteral("prop"),
       {QStringLiteral("ITEM SPECIFICATION"),
        QStringLiteral("Save Item"),
        {{{QStringLiteral("Purpose"), QStringLiteral("purpose")},
          {QStringLiteral("Usage rules"), QStringLiteral("usage_rules")},
          {QStringLiteral("State"), QStringLiteral("item_state")}}}}},
      {QStringLiteral("hair_variant"),
       {QStringLiteral("HAIR VARIATION SPECIFICATION"),
        QStringLiteral("Save Hair Variation"),
        {{{QStringLiteral("Style"), QStringLiteral("hair_style")},
          {QStringLiteral("Color"), QStringLiteral("hair_color")},
          {QStringLiteral("Length / shape"), QStringLiteral("hair_length")}}}}},
  };
  return table;
}

}  // namespace

QString supportingAssetKindLabel(const QString& type) {
  if (type == QStringLiteral("armor")) return QStringLiteral("Armor");
  if (type == QStringLiteral("accessory")) return QStringLiteral("Accessory");
  if (type == QStringLiteral("prop")) return QStringLiteral("Item");
  if (type == QStringLiteral("hair_variant")) return QStringLiteral("Hair Variation");
  // Works on a copy because replace changes the string in place. The case stays as stored:
  // "set_dressing" becomes "set dressing".
  return QString(type).replace(QLatin1Char('_'), QLatin1Char(' '));
}

QString supportingAssetKindIcon(const QString& type) {
  if (type == QStringLiteral("armor")) return QStringLiteral("production_shield_outlined");
  if (type == QStringLiteral("accessory")) return QStringLiteral("production_watch_outlined");
  if (type == QStringLiteral("prop")) return QStringLiteral("production_inventory_2_outlined");
  if (type == QStringLiteral("hair_variant")) return QStringLiteral("production_content_cut_outlined");
  return QStringLiteral("production_category_outlined");
}

bool hasSupportingSpecification(const QString& type) { return specifications().count(type) > 0; }

const SupportingSpecification& supportingSpecification(const QString& type) {
  const auto found = specifications().find(type);
  if (found == specifications().end()) throw ArgumentError(QStringLiteral("Invalid argument (type): unsupported editor type"));
  return found->second;
}

}  // namespace zelk
