/*
 * Describes five poster sheets as data: each sheet is a kind and a list of panels, and a panel is
 * a rectangle, a content block and an optional title. Short helpers turn literals into these
 * structures so that a sheet reads as a table. All five fill the same area, 14 to 1522 across and
 * 14 to 1010 down. A sheet is built on its first request and then kept for the rest of the run;
 * three of them can also be looked up by asset type.
 */
#include "features/production_assets/presentation/production_blueprints.h"

#include "features/poster/presentation/poster_stack.h"

namespace zelk {

namespace {

// Decodes UTF-8, so a literal with characters outside ASCII also comes out right.
QString s(const char* text) { return QString::fromUtf8(text); }

// "<stem> 1" … "<stem> <count>".
QStringList numbered(const char* stem, int count) {
  QStringList labels;
  // Counts from 1: the stem Zone with a count of 4 yields Zone 1 to Zone 4, and a count of 0 an
  // empty list.
  for (int n = 1; n <= count; ++n) labels << s(stem) + QLatin1Char(' ') + QString::number(n);
  return labels;
}

// The four numbers are edges, not sizes: 418, 14, 1134, 320 spans 716 by 306. Neighbours keep a
// gap of 12, so moving an edge means moving the facing edge of the next panel too.
PosterBlueprintPanel panel(double left, double top, double right, double bottom, PosterBlock block,
                           const char* title = nullptr) {
  // A null title becomes an absent one, not an empty string. The identity panels and the
  // environment footer rely on this.
  return {posterRect(left, top, right, bottom), std::move(block),
          title == nullptr ? std::nullopt : std::optional<QString>(s(title))};
}

// The subtitle has the same key on all five sheets. `split` is false just for the creature, whose
// panel is 392 by 230; the other four are flat strips, 114 to 126 high.
PosterIdentityBlock identity(bool split, const char* hint, std::vector<PosterFact> facts) {
  return PosterIdentityBlock{.titleLines = 1,
                             .split = split,
                             .subtitleKey = s("subtitle"),
                             .subtitleHint = s(hint),
                             .facts = std::move(facts),
                             .emblemSlot = std::nullopt};
}

// Label and key are independent of each other: PROTECTION CLASS, for one, goes with fact.class.
PosterFact fact(const char* label, const char* key) { return {s(label), s(key)}; }

// A prefix is used once within a sheet but may return on another, as turnaround does for creature
// and armour. Qt's lower-case keyword macros have to be off here (QT_NO_KEYWORDS), or the name
// `slots` would vanish from the definition.
PosterSlotsBlock slots(const char* prefix, QStringList labels, std::optional<int> columns = std::nullopt,
                       bool showLabels = false, bool showNotes = false) {
  return PosterSlotsBlock{.prefix = s(prefix),
                          .labels = std::move(labels),
                          .columns = columns,
                          .showLabels = showLabels,
                          .showNotes = showNotes};
}

// These two name the trailing flags of slots() at the call. Both are plain true, so position
// decides: notes without labels needs `false, kNotes`, and a lone kNotes in the labels position
// would compile and turn on labels.
constexpr bool kLabels = true;
constexpr bool kNotes = true;

PosterBlueprint makeCreature() {
  PosterBlueprint blueprint;
  blueprint.kind = QStringLiteral("creature");
  // The upper part is three columns, first cut at 244, 320 and 264, which all end at 640 so that
  // the bottom row can start at 652 across the full width. A cut can move within its column
  // without touching the others.
  blueprint.panels = {
      panel(14, 14, 406, 244,
            identity(false, "Title or alias",
                     {fact("TYPE", "fact.type"), fact("SIZE", "fact.size"), fact("HABITAT", "fact.habitat"),
                      fact("DIET", "fact.diet")})),
      panel(14, 256, 406, 640, slots("portrait", {s("Main portrait")}), "Main portrait"),
      panel(418, 14, 1134, 320,
            slots("turnaround", {s("Front view"), s("Side view"), s("Back view"), s("3/4 view")}, std::nullopt,
                  kLabels),
            "Turnaround"),
      panel(418, 332, 1134, 640, slots("anatomy", numbered("Detail", 6), 3, false, kNotes), "Anatomy callouts"),
      panel(1146, 14, 1522, 264, slots("size", {s("Creature"), s("Human scale")}, std::nullopt, kLabels),
            "Size comparison"),
      panel(1146, 276, 1522, 436, slots("ecology", {s("Habitat"), s("Diet")}), "Habitat & diet"),
      panel(1146, 448, 1522, 640,
            PosterScaleBlock{s("temper"),
                             {{s("Docile"), s("Aggressive")}, {s("Solitary"), s("Social")}, {s("Timid"), s("Bold")}}},
            "Behaviour / temperament"),
      panel(14, 652, 504, 1010, slots("ability", numbered("Ability", 6), 3, false, kNotes), "Abilities"),
      panel(516, 652, 900, 1010,
            PosterPaletteBlock{s("palette"),
                               {s("BASE"), s("SECONDARY"), s("ACCENT"), s("MARKING"), s("EYE"), s("OTHER")}},
            "Color palette"),
      panel(912, 652, 1522, 1010, slots("variant", {s("Juvenile"), s("Adult"), s("Elder")}, std::nullopt, kLabels),
            "Variants"),
  };
  return blueprint;
}

PosterBlueprint makeEnvironment() {
  PosterBlueprint blueprint;
  blueprint.kind = QStringLiteral("environment");
  // Identity and establishing shot stack from 14 to 430, the height of the map and the zones
  // beside them. The rows below divide the width on their own: at 826, then at 522 and 942, and
  // the footer not at all.
  blueprint.panels = {
      panel(14, 14, 658, 128,
            identity(true, "Location dossier",
                     {fact("TYPE", "fact.type"), fact("REGION", "fact.region"), fact("CLIMATE", "fact.climate"),
                      fact("ERA", "fact.era")})),
      panel(14, 140, 658, 430, slots("establishing", {s("Wide establishing shot")}), "Establishing shot"),
      panel(670, 14, 1090, 430, slots("map", {s("Map / floor plan")}), "Map / floor plan"),
      panel(1102, 14, 1522, 430, slots("zone", numbered("Zone", 4), 2, false, kNotes), "Key zones"),
      panel(14, 442, 826, 638,
            slots("lighting", {s("Dawn"), s("Day"), s("Dusk"), s("Night")}, std::nullopt, kLabels),
            "Lighting by time of day"),
      panel(838, 442, 1522, 638, slots("weather", numbered("Weather", 4), std::nullopt, false, kNotes), "Weather"),
      panel(14, 650, 522, 946, slots("prop", numbered("Prop", 6), 3), "Props in the scene"),
      panel(534, 650, 942, 946,
            PosterPaletteBlock{s("palette"),
                               {s("BASE"), s("SECONDARY"), s("ACCENT"), s("TRIM"), s("NATURAL"), s("DETAIL")}},
            "Color palette"),
      panel(954, 650, 1522, 946, PosterChipsBlock{s("mood"), 8, 4}, "Mood keywords"),
      panel(14, 958, 1522, 1010,
            PosterNotesBlock{s("footer"), s("One line on what this place means to the story."), 1}),
  };
  return blueprint;
}

PosterBlueprint makeArmor() {
  PosterBlueprint blueprint;
  blueprint.kind = QStringLiteral("armor");
  // The column count settles the rows: six materials or wear states in 3 columns make 2 rows, and
  // five layers in 1 column stack up in a panel 366 wide and 540 high.
  blueprint.panels = {
      panel(14, 14, 880, 140,
            identity(true, "Protection system",
                     {fact("TYPE", "fact.type"), fact("PROTECTION CLASS", "fact.class"), fact("ROLE", "fact.role"),
                      fact("FIT", "fact.fit")})),
      panel(14, 152, 880, 554,
            slots("turnaround", {s("Front view"), s("Side view"), s("Back view"), s("3/4 view")}, std::nullopt,
                  kLabels),
            "Turnaround"),
      panel(892, 14, 1144, 554, slots("fit", {s("Character fit")}), "Fit on character"),
      panel(1156, 14, 1522, 554, slots("layer", numbered("Layer", 5), 1), "Layered parts"),
      panel(14, 566, 536, 824, slots("material", numbered("Material", 6), 3), "Materials & texture"),
      panel(548, 566, 938, 824,
            PosterPaletteBlock{s("palette"),
                               {s("BASE"), s("SECONDARY"), s("ACCENT"), s("TRIM"), s("METAL"), s("DETAIL")}},
            "Color palette"),
      panel(950, 566, 1522, 824,
            slots("wear", {s("Pristine"), s("Used"), s("Worn"), s("Damaged"), s("Heavy"), s("Ruined")}, 3),
            "Wear / damage"),
      panel(14, 836, 852, 1010, slots("detail", numbered("Detail", 6)), "Details"),
      panel(864, 836, 1522, 1010,
            PosterNotesBlock{s("notes"), s("Design, function, construction and usage notes."), 5}, "Notes"),
  };
  return blueprint;
}

PosterBlueprint makeAccessory() {
  PosterBlueprint blueprint;
  blueprint.kind = QStringLiteral("accessory");
  // The identity strip is as wide as the two panels under it: 568 for the hero image, a gap of 12
  // and 396 for the details make 976.
  blueprint.panels = {
      panel(14, 14, 990, 132,
            identity(true, "Travel talisman",
                     {fact("TYPE", "fact.type"), fact("MATERIAL", "fact.material"), fact("WEAR", "fact.wear"),
                      fact("MEANING", "fact.meaning")})),
      panel(14, 144, 582, 534, slots("hero", {s("Hero image")}), "Hero image"),
      panel(594, 144, 990, 534, slots("detail", numbered("Detail", 4), 2), "Detail close-ups"),
      panel(1002, 14, 1522, 534, slots("worn", {s("Placement on the body")}), "How it is worn"),
      panel(14, 546, 540, 778, slots("material", numbered("Material", 6), 3), "Materials"),
      panel(552, 546, 958, 778,
            PosterPaletteBlock{s("palette"), {s("BASE"), s("SECONDARY"), s("ACCENT"), s("DETAIL")}},
            "Color palette"),
      panel(970, 546, 1522, 778,
            PosterNotesBlock{s("symbolism"), s("What it means, who gave it, why it is worn."), 7},
            "Symbolism / meaning"),
      panel(14, 790, 1522, 1010, slots("variant", numbered("Variant", 4)), "Variants"),
  };
  return blueprint;
}

PosterBlueprint makeProp() {
  PosterBlueprint blueprint;
  blueprint.kind = QStringLiteral("prop");
  // The usage panel is the one place that asks for both labels and notes. Hero image and usage
  // both end at 570, so the owner history and condition row can start at 582.
  blueprint.panels = {
      panel(14, 14, 574, 140,
            identity(true, "Story object",
                     {fact("TYPE", "fact.type"), fact("ORIGIN", "fact.origin"), fact("OWNER", "fact.owner"),
                      fact("STATUS", "fact.status")})),
      panel(14, 152, 574, 570, slots("hero", {s("Hero image")}), "Hero image"),
      panel(586, 14, 1522, 314,
            slots("ortho", {s("Front view"), s("Side view"), s("Back view"), s("Top view")}, std::nullopt, kLabels),
            "Orthographic views"),
      panel(586, 326, 1522, 570,
            slots("usage", {s("Step 01"), s("Step 02"), s("Step 03"), s("Step 04"), s("Step 05")}, std::nullopt,
                  kLabels, kNotes),
            "Function / usage"),
      panel(14, 582, 914, 770, PosterTimelineBlock{s("owner"), 5}, "Owner history"),
      panel(926, 582, 1522, 770,
            slots("condition", {s("Pristine"), s("Operational"), s("Damaged"), s("Dormant")}), "Condition states"),
      panel(14, 782, 634, 1010,
            slots("appearance", {s("Chapter 01"), s("Chapter 02"), s("Chapter 03")}, std::nullopt, false, kNotes),
            "Story appearance"),
      panel(646, 782, 1522, 1010,
            PosterNotesBlock{s("notes"), s("Where it came from, what it does, what it costs."), 7}, "Notes"),
  };
  return blueprint;
}

}  // namespace

// Built on the first call, not at program start, and initialised once even if several threads
// arrive together. Later calls return the same object. The four functions below work the same way.
const PosterBlueprint& creatureBlueprint() {
  static const PosterBlueprint blueprint = makeCreature();
  return blueprint;
}

const PosterBlueprint& environmentBlueprint() {
  static const PosterBlueprint blueprint = makeEnvironment();
  return blueprint;
}

const PosterBlueprint& armorBlueprint() {
  static const PosterBlueprint blueprint = makeArmor();
  return blueprint;
}

const PosterBlueprint& accessoryBlueprint() {
  static const PosterBlueprint blueprint = makeAccessory();
  return blueprint;
}

const PosterBlueprint& propBlueprint() {
  static const PosterBlueprint blueprint = makeProp();
  return blueprint;
}

// The match is exact and case-sensitive: armor finds a sheet, Armor gives null, and so do creature
// and environment, which have their own functions. The pointer refers to a static blueprint, so
// callers check it for null and must not delete it.
const PosterBlueprint* supportingAssetBlueprint(const QString& type) {
  if (type == QStringLiteral("armor")) return &armorBlueprint();
  if (type == QStringLiteral("accessory")) return &accessoryBlueprint();
  if (type == QStringLiteral("prop")) return &propBlueprint();
  return nullptr;
}

}  // namespace zelk
