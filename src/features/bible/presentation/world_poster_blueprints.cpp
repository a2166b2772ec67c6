/*
 * Describes the lore, faction and timeline posters as lists of panels, each with a rectangle, a
 * content block and an optional title. The lore blueprint is the same for every caller, so it is
 * built once and shared. The other two are built anew on each call, because they carry widget
 * factories that belong to the caller. Rectangles are given as left, top, right and bottom edges.
 */
#include "features/bible/presentation/world_poster_blueprints.h"

namespace zelk {

namespace {

// Makes the optional that a panel's title field takes, so titled panels and those passing
// std::nullopt can stand in the same list.
std::optional<QString> title(const char* text) { return QString::fromUtf8(text); }

// Gives the same label `times` times over; zero or less gives an empty list.
QStringList repeated(const QString& label, int times) {
  QStringList labels;
  for (int i = 0; i < times; ++i) labels << label;
  return labels;
}

// A row of picture places without labels or captions.
PosterSlotsBlock plainSlots(const char* prefix, QStringList labels) {
  // Only the labels are switched off by name here; the columns and notes keep the block's own
  // defaults. Blocks that need other values are written out in full instead.
  return PosterSlotsBlock{.prefix = QString::fromUtf8(prefix), .labels = std::move(labels), .showLabels = false};
}

}  // namespace

// The blueprint is built on the first call and lives until the program ends, so callers may keep
// the reference. Being const and shared, it cannot carry anything that belongs to one view, such
// as a widget factory.
const PosterBlueprint& lorePosterBlueprint() {
  static const PosterBlueprint blueprint = [] {
    PosterIdentityBlock identity{
        .titleLines = 1,
        .split = true,
        .subtitleKey = QStringLiteral("subtitle"),
        .subtitleHint = QStringLiteral("Lore entry"),
        .facts = {{QStringLiteral("AUTHOR"), QStringLiteral("fact.author")},
                  {QStringLiteral("ERA"), QStringLiteral("fact.era")},
                  {QStringLiteral("STATUS"), QStringLiteral("fact.status")}},
        .emblemSlot = std::nullopt,
    };
    // Nine labels in runs of three, characters first, then places, then eras, to go with the three
    // columns of the "related" block below.
    QStringList related = repeated(QStringLiteral("Character"), 3);
    related << repeated(QStringLiteral("Place"), 3) << repeated(QStringLiteral("Era"), 3);
    PosterBlueprint result;
    result.kind = QStringLiteral("lore");
    // The panels tile the 1536 × 1024 design with margins of 14 and gaps of 12. In the top row the
    // first panel ends at 1114 and the next starts at 1126; the last ends at 1522, which leaves
    // 14. The rows run 14–114, 126–276, 288–700 and 712–1010. Moving one edge therefore means
    // moving its neighbour's edge as well.
    result.panels = {
        {posterRect(14, 14, 1114, 114), identity, std::nullopt},
        {posterRect(1126, 14, 1522, 114),
         PosterChoiceBlock{QStringLiteral("truth"),
                           {QStringLiteral("Myth"), QStringLiteral("Legend"), QStringLiteral("Canon")}},
         title("Truth")},
        {posterRect(14, 126, 1522, 276), plainSlots("header", {QStringLiteral("Illustrated header image")}),
         std::nullopt},
        {posterRect(14, 288, 164, 700), PosterListBlock{QStringLiteral("ref"), 9}, title("Ref")},
        {posterRect(176, 288, 1056, 700),
         PosterSectionsBlock{QStringLiteral("text"),
                             {QString(), QStringLiteral("Origin"), QStringLiteral("Nature"), QStringLiteral("Legacy")}},
         title("Account")},
        {posterRect(1068, 288, 1522, 700),
         PosterSlotsBlock{.prefix = QStringLiteral("related"),
                          .labels = related,
                          .columns = 3,
                          .showLabels = true,
                          .showNotes = true},
         title("Related")},
        {posterRect(14, 712, 1114, 1010),
         PosterMembersBlock{.prefix = QStringLiteral("source"),
                            .count = 3,
                            .stacked = true,
                            .cardLabel = QStringLiteral("Source"),
                            .notesHint = QStringLiteral("Quote"),
                            .imageLabel = QStringLiteral("Source image")},
         title("Sources & quotes")},
        {posterRect(1126, 712, 1522, 1010), PosterChipsBlock{QStringLiteral("tag"), 6, 2}, title("Tags")},
    };
    return result;
  }();
  return blueprint;
}

// The banner factory is only stored in its panel here, not called, so whatever it captures has to
// stay valid until the poster has made its widgets.
PosterBlueprint factionBlueprint(std::function<QWidget*()> banner) {
  // Unlike the other two posters, this identity block names an emblem slot.
  PosterIdentityBlock identity{
      .titleLines = 2,
      .split = true,
      .subtitleKey = QStringLiteral("subtitle"),
      .subtitleHint = QStringLiteral("Faction dossier"),
      .facts = {{QStringLiteral("TYPE"), QStringLiteral("fact.type")},
                {QStringLiteral("IDEOLOGY"), QStringLiteral("fact.ideology")},
                {QStringLiteral("TERRITORY"), QStringLiteral("fact.territory")},
                {QStringLiteral("STATUS"), QStringLiteral("fact.status")}},
      .emblemSlot = QStringLiteral("emblem"),
  };
  PosterBlueprint blueprint;
  blueprint.kind = QStringLiteral("faction");
  // Same margins and gaps as the lore poster. Allies (568–670) and enemies (682–784) are stacked
  // so that together with their gap they are as tall as the palette and heraldry beside them: 102
  // + 12 + 102 = 216, the height from 568 to 784. The hierarchy's inner lists are its tiers from
  // the top down, with one, three and four ranks.
  blueprint.panels = {
      {posterRect(14, 14, 714, 154), identity, std::nullopt},
      {posterRect(726, 14, 1098, 154), PosterCustomBlock{std::move(banner)}, std::nullopt},
      {posterRect(1110, 14, 1522, 154),
       PosterNotesBlock{QStringLiteral("ideology"), QStringLiteral("What they believe, what they want, what they fear."),
                        4},
       title("Ideology & goals")},
      {posterRect(14, 166, 794, 556),
       PosterHierarchyBlock{QStringLiteral("rank"),
                            {{QStringLiteral("Supreme rank")},
                             {QStringLiteral("High rank 01"), QStringLiteral("High rank 02"),
                              QStringLiteral("High rank 03")},
                             {QStringLiteral("Mid rank 01"), QStringLiteral("Mid rank 02"),
                              QStringLiteral("Mid rank 03"), QStringLiteral("Mid rank 04")}}},
       title("Hierarchy / rank")},
      {posterRect(806, 166, 1522, 556), plainSlots("territory", {QStringLiteral("Territory map")}),
       title("Territory map")},
      {posterRect(14, 568, 574, 670),
       plainSlots("ally", {QStringLiteral("Ally 01"), QStringLiteral("Ally 02"), QStringLiteral("Ally 03")}),
       title("Allies")},
      {posterRect(14, 682, 574, 784),
       plainSlots("enemy", {QStringLiteral("Enemy 01"), QStringLiteral("Enemy 02"), QStringLiteral("Enemy 03")}),
       title("Enemies")},
      {posterRect(586, 568, 986, 784),
       PosterPaletteBlock{QStringLiteral("palette"),
                          {QStringLiteral("PRIMARY"), QStringLiteral("SECONDARY"), QStringLiteral("ACCENT"),
                           QStringLiteral("NEUTRAL")}},
       title("Color palette")},
      {posterRect(998, 568, 1522, 784),
       plainSlots("heraldry", {QStringLiteral("Heraldry mark 01"), QStringLiteral("Heraldry mark 02"),
                               QStringLiteral("Heraldry mark 03")}),
       title("Heraldry")},
      {posterRect(14, 796, 1522, 1010),
       PosterMembersBlock{.prefix = QStringLiteral("member"),
                          .count = 3,
                          .stacked = false,
                          .cardLabel = QStringLiteral("Member"),
                          .notesHint = QStringLiteral("Role, loyalty, what they want."),
                          .imageLabel = QStringLiteral("Portrait")},
       title("Notable members")},
  };
  return blueprint;
}

// Takes two factories, for the band across the top and the picture at the lower left. Both are
// moved into their panels and left uncalled here.
PosterBlueprint timelineBlueprint(std::function<QWidget*()> eraBand, std::function<QWidget*()> eraImage) {
  // The subtitle is keyed "range" here, where the other two posters use "subtitle", so code that
  // handles subtitles by key must tell the posters apart.
  PosterIdentityBlock identity{
      .titleLines = 2,
      .split = false,
      .subtitleKey = QStringLiteral("range"),
      .subtitleHint = QStringLiteral("Start \u2013 end"),
      .facts = {{QStringLiteral("DURATION"), QStringLiteral("fact.duration")},
                {QStringLiteral("KEY THEMES"), QStringLiteral("fact.themes")},
                {QStringLiteral("MAJOR FACTIONS"), QStringLiteral("fact.factions")},
                {QStringLiteral("OUTCOME"), QStringLiteral("fact.outcome")}},
      .emblemSlot = std::nullopt,
  };
  PosterBlueprint blueprint;
  blueprint.kind = QStringLiteral("timeline");
  // Two full-width rows stand above a row of four. The four are 280, 420, 380 and 392 wide, which
  // with three gaps of 12 makes 1508, the distance from 14 to 1522. Widening one of them has to be
  // paid for by another.
  blueprint.panels = {
      {posterRect(14, 14, 1522, 174), PosterCustomBlock{std::move(eraBand)}, title("Era band")},
      {posterRect(14, 186, 1522, 626), PosterEventsBlock{QStringLiteral("event"), 10}, title("Event timeline")},
      {posterRect(14, 638, 294, 1010), PosterCustomBlock{std::move(eraImage)}, std::nullopt},
      {posterRect(306, 638, 726, 1010), identity, title("Selected era")},
      {posterRect(738, 638, 1118, 1010), PosterLegendBlock{}, title("Legend")},
      {posterRect(1130, 638, 1522, 1010),
       PosterSlotsBlock{.prefix = QStringLiteral("figure"),
                        .labels = {QStringLiteral("Figure A"), QStringLiteral("Figure B"), QStringLiteral("Figure C")},
                        .showLabels = false,
                        .showNotes = true},
       title("Key figures")},
  };
  return blueprint;
}

}  // namespace zelk
