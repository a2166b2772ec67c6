/*
 * Starts a faction's poster from a blueprint that is handed a callback for building the banner
 * slot, which reads and imports its picture through the faction image operations.
 */
#include "features/bible/presentation/faction_poster_view.h"

#include "features/bible/presentation/world_poster_blueprints.h"
#include "features/bible/presentation/world_poster_image_slot.h"
#include "features/bible/presentation/world_poster_images.h"

namespace zelk {

FactionPosterView::FactionPosterView(ProviderContainer& providers, QString factionId, QString name, QWidget* parent)
    : WorldPosterView(providers, std::move(factionId), parent) {
  // Captures only `this`, so it does not depend on constructor parameters if it runs later.
  const auto banner = [this] {
    const WorldPosterImageOperations images = WorldPosterImageOperations::faction(this->providers());
    auto* slot = new WorldPosterImageSlot(this->providers(), this, QStringLiteral("faction-banner"),
                                          QStringLiteral("Banner image"), documentId(), images.read, images.import);
    m_banner = slot;
    return static_cast<QWidget*>(slot);
  };
  start(factionBlueprint(banner), name);
}

}  // namespace zelk
