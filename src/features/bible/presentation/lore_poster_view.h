#pragma once
// The poster of one lore entity. Its first Account section shows the
// entity's summary while the document holds no text there; the summary is
// stored only when the user commits an edit of that section.
#include "features/bible/presentation/world_poster_view.h"

namespace zelk {

class LorePosterView final : public WorldPosterView {
  Q_OBJECT

 public:
  LorePosterView(ProviderContainer& providers, QString loreId, QString name, QString summary,
                 QWidget* parent = nullptr);

 protected:
  PosterDocument drawn(const PosterDocument& stored) const override;

 private:
  QString m_summary;
};

}  // namespace zelk
