#pragma once
// Modes of a character and the slots of a mode's loadout, as screens see
// them. The rows stay in `zelk::db`.
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace zelk {

namespace db {
class Asset;
}

struct CharacterMode {
  QString id;
  QString name;
  QString description;
  bool isDefault = false;
  bool operator==(const CharacterMode&) const = default;
};

// An absent lock is inherited from the character's identity profile.
struct CharacterModeIdentityOverride {
  QString modeId;
  std::optional<bool> faceLock;
  std::optional<bool> hairLock;
  std::optional<bool> bodyLock;
  std::optional<bool> colorLock;
  std::optional<bool> outfitLock;
  std::optional<bool> weaponLock;
  // Every lock absent, as a new mode starts.
  static CharacterModeIdentityOverride inheriting(QString modeId) {
    CharacterModeIdentityOverride value;
    value.modeId = std::move(modeId);
    return value;
  }
  bool operator==(const CharacterModeIdentityOverride&) const = default;
};

// In their fixed order.
enum class LoadoutSlot {
  wardrobe,
  armor,
  primaryWeapon,
  secondaryWeapon,
  accessory,
  carriedItem,
  hairVariant,
  companion,
  vehicle,
};

inline constexpr std::array<LoadoutSlot, 9> kAllLoadoutSlots{
    LoadoutSlot::wardrobe,    LoadoutSlot::armor,       LoadoutSlot::primaryWeapon,
    LoadoutSlot::secondaryWeapon, LoadoutSlot::accessory, LoadoutSlot::carriedItem,
    LoadoutSlot::hairVariant, LoadoutSlot::companion,   LoadoutSlot::vehicle};

// The text stored in `character_loadout_entries.slot`.
QString loadoutSlotValue(LoadoutSlot slot);
// The one `assets.type` the slot accepts.
QString loadoutSlotAssetType(LoadoutSlot slot);
// "LoadoutSlot.primaryWeapon".
QString toText(LoadoutSlot slot);
// The slot whose stored text is exactly `text` (case-sensitive).
std::optional<LoadoutSlot> parseLoadoutSlot(const QString& text);
// "uses" for weapon slots, "wears" for the wardrobe; none for the others.
std::optional<QString> derivedRelationType(LoadoutSlot slot);

enum class LoadoutSlotChange { unchanged, replace, remove };
QString toText(LoadoutSlotChange change);

// None when the quantity is allowed in the slot, else why not.
std::optional<QString> validateLoadoutQuantity(LoadoutSlot slot, long long quantity);
bool loadoutSlotSupportsQuantity(LoadoutSlot slot);
// The stored text with "_" as spaces ("primary weapon").
QString loadoutSlotLabel(const QString& storedSlot);
// "None" without an id, the first matching asset's name, else "Unknown asset".
QString loadoutAssetLabel(const std::optional<QString>& assetId, const std::vector<db::Asset>& assets);

}  // namespace zelk
