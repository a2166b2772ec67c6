/*
 * Holds the fixed facts about loadout slots and the rules built on them. One table maps each slot
 * to its stored text, the asset type it accepts and its name in code; parsing, relation types and
 * quantity checks all draw on it, so a new slot starts there and in the list of all slots. The
 * label helpers turn stored values into text for screens.
 */
#include "features/character_mode/domain/character_mode_model.h"

#include "database/project/tables/assets.h"

namespace zelk {

namespace {

// Three texts that often look alike but differ for some slots: a carried item is stored as
// "carried_item", accepts assets of type "prop" and is named "carriedItem".
struct SlotInfo {
  const char* value;
  const char* assetType;
  const char* name;
};

SlotInfo infoOf(LoadoutSlot slot) {
  switch (slot) {
    case LoadoutSlot::wardrobe: return {"wardrobe", "wardrobe", "wardrobe"};
    case LoadoutSlot::armor: return {"armor", "armor", "armor"};
    case LoadoutSlot::primaryWeapon: return {"primary_weapon", "weapon", "primaryWeapon"};
    case LoadoutSlot::secondaryWeapon: return {"secondary_weapon", "weapon", "secondaryWeapon"};
    case LoadoutSlot::accessory: return {"accessory", "accessory", "accessory"};
    case LoadoutSlot::carriedItem: return {"carried_item", "prop", "carriedItem"};
    case LoadoutSlot::hairVariant: return {"hair_variant", "hair_variant", "hairVariant"};
    case LoadoutSlot::companion: return {"companion", "creature", "companion"};
    case LoadoutSlot::vehicle: return {"vehicle", "vehicle", "vehicle"};
  }
  // Reached only by a value outside the enumerators, such as one made by a cast.
  return {"", "", ""};
}

}  // namespace

QString loadoutSlotValue(LoadoutSlot slot) { return QString::fromLatin1(infoOf(slot).value); }
QString loadoutSlotAssetType(LoadoutSlot slot) { return QString::fromLatin1(infoOf(slot).assetType); }
QString toText(LoadoutSlot slot) { return QStringLiteral("LoadoutSlot.") + QString::fromLatin1(infoOf(slot).name); }

std::optional<LoadoutSlot> parseLoadoutSlot(const QString& text) {
  // Searches the list of all slots, so a slot missing from that list could be written but not
  // parsed back.
  for (LoadoutSlot slot : kAllLoadoutSlots) {
    if (loadoutSlotValue(slot) == text) return slot;
  }
  return std::nullopt;
}

std::optional<QString> derivedRelationType(LoadoutSlot slot) {
  // Decided by the accepted asset type, which is why both weapon slots give "uses".
  const QString type = loadoutSlotAssetType(slot);
  if (type == QLatin1String("weapon")) return QStringLiteral("uses");
  if (type == QLatin1String("wardrobe")) return QStringLiteral("wears");
  return std::nullopt;
}

QString toText(LoadoutSlotChange change) {
  switch (change) {
    case LoadoutSlotChange::unchanged: return QStringLiteral("LoadoutSlotChange.unchanged");
    case LoadoutSlotChange::replace: return QStringLiteral("LoadoutSlotChange.replace");
    case LoadoutSlotChange::remove: return QStringLiteral("LoadoutSlotChange.remove");
  }
  return {};
}

// The lower limit is tested first and holds for every slot. Then 5 is fine for a carried item, 1
// is fine for armor, and 2 for armor gives "armor supports quantity 1 only". There is no upper
// limit.
std::optional<QString> validateLoadoutQuantity(LoadoutSlot slot, long long quantity) {
  if (quantity < 1) return QStringLiteral("Quantity must be at least 1");
  if (slot == LoadoutSlot::primaryWeapon || slot == LoadoutSlot::secondaryWeapon || slot == LoadoutSlot::carriedItem ||
      quantity == 1) {
    return std::nullopt;
  }
  return loadoutSlotValue(slot) + QStringLiteral(" supports quantity 1 only");
}

// Two is the smallest quantity that separates the slots, as every slot accepts 1.
bool loadoutSlotSupportsQuantity(LoadoutSlot slot) { return !validateLoadoutQuantity(slot, 2); }

// Works on any text, including one that parseLoadoutSlot would refuse.
QString loadoutSlotLabel(const QString& storedSlot) {
  QString label = storedSlot;
  return label.replace(QLatin1Char('_'), QLatin1Char(' '));
}

QString loadoutAssetLabel(const std::optional<QString>& assetId, const std::vector<db::Asset>& assets) {
  if (!assetId) return QStringLiteral("None");
  for (const db::Asset& asset : assets) {
    if (asset.id() == *assetId) return asset.name();
  }
  return QStringLiteral("Unknown asset");
}

}  // namespace zelk
