#pragma once
// The poster of one faction. Its banner is the faction's own picture
// (`factions.image_path`), not part of the poster document; the document's
// "ideology" and facts are poster texts, never the faction's columns.
#include "features/bible/presentation/world_poster_image_slot.h"
#include "features/bible/presentation/world_poster_view.h"

#include <QPointer>

namespace zelk {

class FactionPosterView final : public WorldPosterView {
  Q_OBJECT

 public:
  FactionPosterView(ProviderContainer& providers, QString factionId, QString name, QWidget* parent = nullptr);

  WorldPosterImageSlot* banner() const { return m_banner; }

 private:
  QPointer<WorldPosterImageSlot> m_banner;
};

}  // namespace zelk
