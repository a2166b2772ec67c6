/*
 * Maps the core fields to string keys and moves their texts to and from the weapon row. Reading
 * fetches the row and formats the asked field; writing lets weaponPosterEdit check the text first
 * and reaches the database only when no error came back.
 */
#include "features/weapon/application/weapon_core_texts.h"

#include "core/errors.h"
#include "database/project/daos/weapon_dao.h"
#include "database/project/project_database.h"

namespace zelk {

namespace {

// Searched by weaponCoreFieldOf. A new field needs an entry here as well as a case in
// weaponCoreKey, or its key is never recognised.
constexpr WeaponPosterField kWeaponCoreFields[] = {WeaponPosterField::name, WeaponPosterField::type,
                                         WeaponPosterField::conceptText, WeaponPosterField::length};

}  // namespace

QString weaponCoreKey(WeaponPosterField field) {
  switch (field) {
    case WeaponPosterField::name: return QStringLiteral("name");
    case WeaponPosterField::type: return QStringLiteral("type");
    case WeaponPosterField::conceptText: return QStringLiteral("concept");
    case WeaponPosterField::length: return QStringLiteral("length");
  }
  return {};
}

// Inverts weaponCoreKey by trying the listed fields in turn, so the strings live in one place;
// "concept" gives conceptText and an unknown key gives nullopt.
std::optional<WeaponPosterField> weaponCoreFieldOf(const QString& key) {
  for (const WeaponPosterField field : kWeaponCoreFields) {
    if (weaponCoreKey(field) == key) return field;
  }
  return std::nullopt;
}

std::optional<QString> storedWeaponCoreText(ProjectDatabase& database, const QString& assetId,
                                            WeaponPosterField field) {
  const std::optional<db::Weapon> weapon = database.weaponDao().getWeapon(assetId);
  // A missing weapon is nullopt, whereas a weapon without a length returns an empty string;
  // callers can tell the two apart.
  if (!weapon) return std::nullopt;
  switch (field) {
    case WeaponPosterField::name: return weapon->name();
    case WeaponPosterField::type: return weapon->weaponType();
    case WeaponPosterField::conceptText: return weapon->description();
    case WeaponPosterField::length: return formatWeaponLength(weapon->lengthMm());
  }
  return std::nullopt;
}

void storeWeaponCoreText(ProjectDatabase& database, const QString& assetId, WeaponPosterField field,
                         const QString& text, const DateTime& at) {
  // The edit fills one value for the chosen field and leaves the others unset: "712,5 mm" for the
  // length gives lengthMm 712.5 and no name, type or description.
  const WeaponPosterEdit edit = weaponPosterEdit(field, text);
  if (edit.error) throw ArgumentError(*edit.error);
  database.weaponDao().updatePosterFields(assetId,
                                          {.name = edit.name,
                                           .weaponType = edit.weaponType,
                                           .description = edit.description,
                                           .lengthMm = edit.lengthMm,
                                           .clearLength = edit.clearLength},
                                          at);
}

}  // namespace zelk
