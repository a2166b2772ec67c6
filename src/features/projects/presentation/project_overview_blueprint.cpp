/*
 * Describes the overview poster as data: a list of panels, each with a rectangle, a block that
 * says what fills it and an optional title. Text and image blocks carry a key or prefix, while
 * live blocks carry a widget factory from `parts`. No widget is made here.
 */
#include "features/projects/presentation/project_overview_blueprint.h"

namespace zelk {

PosterBlueprint projectOverviewBlueprint(const OverviewLiveParts& parts) {
  const auto title = [](const char* text) { return std::optional<QString>(QString::fromUtf8(text)); };
  PosterIdentityBlock identity{
      .titleLines = 1,
      .split = true,
      .subtitleKey = QStringLiteral("subtitle"),
      .subtitleHint = QStringLiteral("World bible / project overview"),
      .facts = {{QStringLiteral("AUTHOR"), QStringLiteral("fact.author")},
                {QStringLiteral("VERSION"), QStringLiteral("fact.version")},
                {QStringLiteral("STATUS"), QStringLiteral("fact.status")}},
      .emblemSlot = std::nullopt,
  };
  PosterBlueprint blueprint;
  blueprint.kind = QStringLiteral("project");
  // Rectangles read left, top, right, bottom. Panels stay 14 from the canvas edge and 12 apart:
  // the cover ends at 478 and the synopsis starts at 490, and the right column ends at 1522, 14
  // short of 1536. Moving one edge means moving its neighbours too. The map spans 126 to 576,
  // beside both the synopsis and the cast.
  blueprint.panels = {
      {posterRect(14, 14, 1522, 114), identity, std::nullopt},
      {posterRect(14, 126, 478, 396), PosterCustomBlock{parts.coverSlot}, std::nullopt},
      {posterRect(490, 126, 952, 396),
       PosterNotesBlock{QStringLiteral("synopsis"),
                        QStringLiteral("The story in a paragraph: who, what they want, what stands in the way."), 10},
       title("Synopsis")},
      {posterRect(964, 126, 1522, 576),
       PosterSlotsBlock{.prefix = QStringLiteral("map"), .labels = {QStringLiteral("World map")}, .showLabels = false},
       title("World map")},
      {posterRect(14, 408, 952, 576), PosterCustomBlock{parts.castRow}, title("Cast")},
      {posterRect(14, 588, 758, 738), PosterCustomBlock{parts.factionRow}, title("Key factions")},
      {posterRect(770, 588, 1522, 738), PosterCustomBlock{parts.eraLine}, title("Timeline")},
      {posterRect(14, 750, 908, 940), PosterCustomBlock{parts.progressRow}, title("Progress")},
      {posterRect(920, 750, 1522, 940),
       PosterNotesBlock{QStringLiteral("next"), QStringLiteral("What to write next."), 5}, title("Next up")},
      {posterRect(14, 952, 1522, 1010),
       PosterNotesBlock{QStringLiteral("tagline"), QStringLiteral("Footer tagline"), 1}, std::nullopt},
  };
  return blueprint;
}

}  // namespace zelk
