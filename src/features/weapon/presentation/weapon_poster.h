#pragma once
// The weapon's design sheet: 18 elements on a canvas of 1672 × 941 design
// units. Name, type, concept and length are the weapon's own record and
// commit through `core`; every other text and every picture belongs to the
// asset's poster document.
#include "features/poster/domain/poster_document.h"
#include "features/production_assets/presentation/design_sheet.h"
#include "features/weapon/domain/weapon_poster_edit.h"

namespace zelk {

struct WeaponPosterData {
  QString name;
  QString type;
  QString conceptText;
  // The display form of the length, empty without one.
  QString length;
  PosterDocument poster;
  bool operator==(const WeaponPosterData&) const = default;
};

class WeaponPoster final : public DesignSheet {
  Q_OBJECT

 public:
  static constexpr QSizeF kDesignSize{1672, 941};

  struct Callbacks {
    std::function<void(WeaponPosterField field, const QString& text)> core;
    FieldCallback field;
    SlotCallback pick;
    SlotCallback clear;
  };

  // The palette tiles' names while no label is stored.
  static const QStringList& paletteDefaults();
  // The name a core field's text is shown under ("poster-core-<name>").
  static QString coreKey(WeaponPosterField field);

  WeaponPoster(const WeaponPosterData& data, Callbacks callbacks, bool bounded = true, QWidget* parent = nullptr);
  void setData(const WeaponPosterData& data);

 private:
  std::vector<Element> elements();
};

}  // namespace zelk
