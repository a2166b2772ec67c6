#include "features/bible/presentation/lore_poster_view.h"

#include "features/bible/presentation/world_poster_blueprints.h"

namespace zelk {

namespace {

const QString kFirstSection = QStringLiteral("text.1");

}  // namespace

LorePosterView::LorePosterView(ProviderContainer& providers, QString loreId, QString name, QString summary,
                               QWidget* parent)
    : WorldPosterView(providers, std::move(loreId), parent), m_summary(std::move(summary)) {
  start(lorePosterBlueprint(), name);
}

PosterDocument LorePosterView::drawn(const PosterDocument& stored) const {
  // A missing field and an empty one count alike. The summary goes into a copy, so `stored` itself
  // is not changed.
  if (!stored.field(kFirstSection).value_or(QString()).isEmpty() || m_summary.isEmpty()) return stored;
  PosterDocument copy = stored;
  copy.fields.set(kFirstSection, m_summary);
  return copy;
}

}  // namespace zelk
