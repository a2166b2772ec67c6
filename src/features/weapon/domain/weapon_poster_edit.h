#pragma once
// What the weapon sheet makes of a typed core value before it is written,
// and how it shows the stored length.
#include <QString>

#include <optional>

namespace zelk {

enum class WeaponPosterField { name, type, conceptText, length };

struct WeaponPosterEdit {
  // Set when nothing may be written.
  std::optional<QString> error;
  std::optional<QString> name;
  std::optional<QString> weaponType;
  std::optional<QString> description;
  std::optional<double> lengthMm;
  bool clearLength = false;
};

// The typed text trimmed. A length reads the first number in the text, a
// comma as the decimal mark ("1,200" is 1.2) and without its sign; units and
// words around it are ignored. Empty text clears the length.
WeaponPosterEdit weaponPosterEdit(WeaponPosterField field, const QString& text);

// A whole number without decimals, else the shortest text that reads back
// as the same number.
QString weaponNumberText(double value);
// "700 mm", "712.5 mm"; empty without a length.
QString formatWeaponLength(std::optional<double> lengthMm);

}  // namespace zelk
