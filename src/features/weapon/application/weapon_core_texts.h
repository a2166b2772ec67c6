#pragma once
// A weapon's core values as its sheet shows them and writes a typed one,
// for every writer of such a text: the sheet itself and an edit kept when
// the app last ended.
#include "core/time/date_time.h"
#include "features/weapon/domain/weapon_poster_edit.h"

#include <QString>

#include <optional>

namespace zelk {

class ProjectDatabase;

// "name", "type", "concept", "length".
QString weaponCoreKey(WeaponPosterField field);
std::optional<WeaponPosterField> weaponCoreFieldOf(const QString& key);
// As the sheet shows it; none without the weapon.
std::optional<QString> storedWeaponCoreText(ProjectDatabase& database, const QString& assetId,
                                            WeaponPosterField field);
// Writes the typed text as `weaponPosterEdit` reads it; an ArgumentError
// with the edit's message when it is refused.
void storeWeaponCoreText(ProjectDatabase& database, const QString& assetId, WeaponPosterField field,
                         const QString& text, const DateTime& at);

}  // namespace zelk
