#pragma once
// The wardrobe item's design sheet: 16 elements on a canvas of 1536 × 1024
// design units. Name, category, style and concept are the item's own record
// and commit through `core`; everything else belongs to the poster document.
#include "features/poster/domain/poster_document.h"
#include "features/production_assets/presentation/design_sheet.h"

namespace zelk {

enum class WardrobePosterField { name, category, style, conceptText };

struct WardrobePosterData {
  QString name;
  QString category;
  QString style;
  QString conceptText;
  PosterDocument poster;
  bool operator==(const WardrobePosterData&) const = default;
};

class WardrobePoster final : public DesignSheet {
  Q_OBJECT

 public:
  static constexpr QSizeF kDesignSize{1536, 1024};

  struct Callbacks {
    std::function<void(WardrobePosterField field, const QString& text)> core;
    FieldCallback field;
    SlotCallback pick;
    SlotCallback clear;
  };

  // The palette rows' names while no label (or a blank one) is stored.
  static const QStringList& paletteDefaults();
  static QString coreKey(WardrobePosterField field);

  WardrobePoster(const WardrobePosterData& data, Callbacks callbacks, bool bounded = true, QWidget* parent = nullptr);
  void setData(const WardrobePosterData& data);

 private:
  std::vector<Element> elements();
};

}  // namespace zelk
