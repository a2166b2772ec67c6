#pragma once
// Draws a PosterBlueprint over a poster document on a PosterCanvas: each
// panel a PosterPanel at its rectangle, each block's texts, slots, marks and
// swatches reading the document by their keys and reporting edits through
// the three callbacks (PosterActions' setField, pickImage and clearImage).
// A new document refreshes the shown values in place: a text being edited
// keeps what was typed.
#include "features/poster/domain/poster_document.h"
#include "features/poster/presentation/poster_blueprint.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace zelk {

class PosterCanvas;
class PosterStack;

class BlueprintPoster final : public QWidget {
  Q_OBJECT

 public:
  using FieldCallback = std::function<void(const QString& key, const QString& text)>;
  using SlotCallback = std::function<void(const QString& slotId)>;

  // `bounded` false shows the design size unscaled (inside a scroll area).
  BlueprintPoster(const PosterBlueprint& blueprint, QString title, PosterDocument document, FieldCallback field,
                  SlotCallback pick, SlotCallback remove, bool bounded = true, QWidget* parent = nullptr);

  void setDocument(const PosterDocument& document);
  const PosterDocument& document() const { return m_document; }
  PosterCanvas* canvas() const { return m_canvas; }
  PosterStack* stack() const;

 private:
  QWidget* buildBlock(const PosterBlock& block);
  friend struct BlockBuilder;

  QString m_title;
  PosterDocument m_document;
  FieldCallback m_field;
  SlotCallback m_pick;
  SlotCallback m_remove;
  PosterCanvas* m_canvas;
  // Each shown value, refreshed from a new document.
  std::vector<std::function<void(const PosterDocument&)>> m_refreshers;
};

// The lines of a connector between two tiers of a hierarchy, on a box of
// `box`: from the top centre down to the middle, across the centres of the
// k slots (each c wide, 12 apart) of the lower tier, and down to each.
std::vector<QLineF> posterTierLinkLines(int k, double c, QSizeF box);

}  // namespace zelk
