/*
 * Lays out the weapon design sheet: a fixed arrangement of framed areas, each with a builder that
 * creates its image slots, labels and editable texts. DesignSheet does the placing; this class
 * supplies the areas, the values and the keys that tie a field to its value. Name, type, concept
 * and length are core values, set apart from the free poster texts, and their edits are turned
 * from a string key back into a WeaponPosterField before they reach the caller. The constructor
 * sets the values first and then places the elements.
 */
#include "features/weapon/presentation/weapon_poster.h"

#include "features/poster/presentation/poster_canvas.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "features/poster/presentation/poster_style.h"
#include "features/weapon/application/weapon_core_texts.h"

namespace zelk {

namespace {

using sheet::column;
using sheet::high;
using sheet::natural;
using sheet::row;
using sheet::wide;
using Look = PosterText::Look;

// Stands in the fields of the identity panel as the text handed over beside the key.
const QString kDash = QStringLiteral("\u2014");
const QString kNote = QStringLiteral("Note");

// Being functions, these read the shared poster styles when called, not during static
// initialisation, whose order across source files is not fixed.
poster::TextStyle weaponNoteStyle() { return poster::smallStyle().withSize(10).withColor(poster::kMuted); }
poster::TextStyle weaponTagStyle() { return poster::labelStyle().withSize(10.5); }
poster::TextStyle body() { return poster::bodyStyle().withSize(12); }

// These must equal the strings of weaponCoreKey. The sheet's fields use them as keys, and the
// constructor compares the reported key with coreKey; if one side changed alone, edits of that
// field would match nothing and be lost without an error.
const QString kName = QStringLiteral("name");
const QString kType = QStringLiteral("type");
const QString kConcept = QStringLiteral("concept");
const QString kLength = QStringLiteral("length");

}  // namespace

// Default labels of the palette tiles, in tile order. Tile n reads entry n - 1 without a range
// check, so there must be at least as many names as tiles.
const QStringList& WeaponPoster::paletteDefaults() {
  static const QStringList names{QStringLiteral("BASE"),    QStringLiteral("SHADOW"),    QStringLiteral("PRIMARY"),
                                 QStringLiteral("ACCENT"),  QStringLiteral("HIGHLIGHT"), QStringLiteral("METAL")};
  return names;
}

// Forwards to weaponCoreKey so that the sheet and the code storing its texts share one mapping.
QString WeaponPoster::coreKey(WeaponPosterField field) { return weaponCoreKey(field); }

// The core callback is copied into a wrapping lambda, while the other three are moved through to
// the base unchanged.
WeaponPoster::WeaponPoster(const WeaponPosterData& data, Callbacks callbacks, bool bounded, QWidget* parent)
    : DesignSheet(kDesignSize,
                  DesignSheet::Callbacks{
                      .core =
                          [core = callbacks.core](const QString& name, const QString& text) {
                            // Without a core callback the edit is dropped here; calling an empty
                            // std::function would throw.
                            if (!core) return;
                            // Searches for the field whose key was reported. The keys are
                            // distinct, so at most one call follows: "length" ends in
                            // WeaponPosterField::length, and an unknown key makes no call.
                            for (WeaponPosterField field : {WeaponPosterField::name, WeaponPosterField::type,
                                                            WeaponPosterField::conceptText, WeaponPosterField::length}) {
                              if (coreKey(field) == name) core(field, text);
                            }
                          },
                      .field = std::move(callbacks.field),
                      .pick = std::move(callbacks.pick),
                      .clear = std::move(callbacks.clear)},
                  bounded, parent) {
  setObjectName(QStringLiteral("weapon-poster"));
  canvas()->setKind(QStringLiteral("weapon"));
  // Values come before placement, so they are already set when the builders run.
  setData(data);
  place(elements());
}

void WeaponPoster::setData(const WeaponPosterData& data) {
  // Core values travel as a keyed list and the free texts as the separate second argument. The
  // concept is listed under "concept", not under the name of its member conceptText.
  setValues({{kName, data.name}, {kType, data.type}, {kConcept, data.conceptText}, {kLength, data.length}}, data.poster);
}

// Each entry holds a rectangle in design coordinates, a frame, an optional title and a builder.
// The builders may run after this function has returned, so they capture the helper lambdas below
// by value; a reference would dangle. They also hold this, and so must not outlive the poster.
std::vector<DesignSheet::Element> WeaponPoster::elements() {
  // The caption has a fixed width of 92, so the values of stacked facts start at the same position
  // whatever their captions say.
  const auto labelled = [](const QString& title, QWidget* value) {
    auto* caption = sheet::label(title, weaponTagStyle());
    return row({{wide(caption, 92), 0}, {natural(value), 1}});
  };
  // An image slot above a name and a note. The note's key is derived from the name's: for
  // "detail.3.name" the last dot is at index 8, left(8) gives "detail.3", and the result is
  // "detail.3.note". The name key must therefore end in a dotted part.
  const auto named = [this](const QString& slotId, const QString& label, const QString& nameKey,
                            const QString& nameHint) {
    return column({{slot(slotId, label), 1},
                   {sheet::gap(), 0},
                   {natural(text(nameKey, nameHint, Look::caps(weaponTagStyle()))), 0},
                   {natural(text(nameKey.left(nameKey.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".note"), kNote,
                                 Look::plain(weaponNoteStyle(), 2))),
                    0}},
                  3);
  };
  // For n = 5 the keys are "exploded.5.name" and "exploded.5.note", with "PART 5" as the name's
  // hint.
  const auto callout = [this](int n) {
    const QString base = QStringLiteral("exploded.%1").arg(n);
    return column(
        {{natural(text(base + QStringLiteral(".name"), QStringLiteral("PART %1").arg(n), Look::caps(weaponTagStyle()))),
          0},
         {natural(text(base + QStringLiteral(".note"), kNote, Look::plain(weaponNoteStyle(), 2))), 0}},
        1);
  };
  // The mode string becomes the middle of the key: "active" gives "mode.active.title" and
  // "mode.active.notes". The fallback fills both text arguments of the title.
  const auto modeText = [this](const QString& mode, const QString& fallback) {
    const QString base = QStringLiteral("mode.") + mode;
    return column({{natural(defaulted(base + QStringLiteral(".title"), fallback, fallback,
                                      Look::caps(poster::titleStyle().withSize(12)))),
                    0},
                   {text(base + QStringLiteral(".notes"), QStringLiteral("What changes in this mode"),
                         Look::plain(weaponNoteStyle(), 5)),
                    1}},
                  4);
  };
  // The colour field and the code below it use the same ".hex" key, so they are two views of one
  // value. Tiles count from 1 and the names from 0: tile 4 takes entry 3, "ACCENT".
  const auto tile = [this](int n) {
    const QString base = QStringLiteral("palette.%1").arg(n);
    return column(
        {{colourField(base + QStringLiteral(".hex")), 1},
         {natural(defaulted(base + QStringLiteral(".label"), paletteDefaults()[n - 1], QStringLiteral("COLOUR"),
                            Look::caps(weaponTagStyle()))),
          0},
         {natural(text(base + QStringLiteral(".hex"), QStringLiteral("#RRGGBB"), Look::caps(weaponNoteStyle()))), 0}},
        3);
  };

  // Neighbouring rectangles are kept apart by hand, mostly by 8 units: the identity panel ends at
  // 118 + 236 = 354 and the concept starts at 362. Resizing one means moving those beside or below
  // it. The right edge is 1658, as in 670 + 988 for the details and 1210 + 448 for the dimensions.
  return {
      // 1. Brand.
      {QRectF(14, 8, 320, 104), Frame::none, std::nullopt,
       [this] {
         // "WEAPONS WORKSPACE" is a fixed label without a key; the texts above and below it are
         // keyed fields.
         return column({{natural(text(QStringLiteral("brand"), QStringLiteral("BRAND"),
                                      Look::shrunk(poster::titleStyle().withSize(34).withWeight(300).withSpacing(4)))),
                         0},
                        {sheet::label(QStringLiteral("WEAPONS WORKSPACE"), weaponTagStyle().withSpacing(3)), 0},
                        {natural(text(QStringLiteral("brand.subtitle"), QStringLiteral("DESIGN / ANALYZE / REFINE"),
                                      Look::caps(poster::smallStyle().withSpacing(2)))),
                         0},
                        {nullptr, 1}},
                       4);
       }},
      // 2. Identity.
      {QRectF(14, 118, 320, 236), Frame::panel, std::nullopt,
       [this, labelled] {
         // The type is a core value, while affiliation and class are free texts with their own
         // keys. The null entries before, between and after the facts set them apart.
         auto* facts = column(
             {{nullptr, 1},
              {labelled(QStringLiteral("TYPE"), core(kType, kDash, Look::caps(body()))), 0},
              {nullptr, 1},
              {labelled(QStringLiteral("AFFILIATION"), text(QStringLiteral("affiliation"), kDash, Look::caps(body()))),
               0},
              {nullptr, 1},
              {labelled(QStringLiteral("CLASS"), text(QStringLiteral("class"), kDash, Look::caps(body()))), 0},
              {nullptr, 1}});
         // The name is a core value and uses the shrinking look. The subtitle and tagline around
         // the emblem row are free texts.
         return column(
             {{natural(core(kName, QStringLiteral("WEAPON NAME"),
                            Look::shrunk(poster::titleStyle().withSize(38).withWeight(600).withSpacing(2)))),
               0},
              {natural(text(QStringLiteral("subtitle"), QStringLiteral("ARSENAL OR SERIES"),
                            Look::caps(poster::labelStyle().withSpacing(3)))),
               0},
              {row({{wide(slot(QStringLiteral("emblem"), QStringLiteral("EMBLEM")), 88), 0}, {facts, 1}}, 12), 1},
              {natural(text(QStringLiteral("tagline"), QStringLiteral("A ONE-LINE TAGLINE"),
                            Look::caps(poster::smallStyle(), 2))),
               0}},
             6);
       }},
      // 3. Concept.
      {QRectF(14, 362, 320, 158), Frame::panel, QStringLiteral("Concept"),
       [this] {
         // The concept is stored with the weapon as a core value; the keywords below it belong to
         // the poster texts.
         return column(
             {{core(kConcept, QStringLiteral("What is this weapon and why does it matter?"), Look::plain(body(), 5)),
               1},
              {natural(text(QStringLiteral("keywords"), QStringLiteral("KEYWORD / KEYWORD / KEYWORD"),
                            Look::caps(weaponTagStyle()))),
               0}},
             4);
       }},
      // 4. Symbol and emblem.
      {QRectF(14, 528, 320, 238), Frame::panel, QStringLiteral("Symbol & Emblem"),
       [this] {
         // "symbol" and "symbol.art" are two separate image slots. Renaming one must not make the
         // keys equal, or both halves would show the same image.
         auto* left = column({{slot(QStringLiteral("symbol"), QStringLiteral("SYMBOL")), 1},
                              {natural(text(QStringLiteral("symbol.name"), QStringLiteral("SYMBOL NAME"),
                                            Look::shrunk(poster::titleStyle().withSize(13), Qt::AlignHCenter))),
                               0},
                              {natural(text(QStringLiteral("symbol.tagline"), QStringLiteral("Meaning"),
                                            Look::caps(weaponNoteStyle(), 1, Qt::AlignHCenter))),
                               0}},
                             4);
         auto* right = column({{slot(QStringLiteral("symbol.art"), QStringLiteral("ARTWORK")), 1},
                               {natural(text(QStringLiteral("symbol.quote"), QStringLiteral("\"A short quote.\""),
                                             Look::plain(weaponNoteStyle(), 2))),
                                0}},
                              4);
         // Equal weights give neither half priority over the other.
         return row({{left, 1}, {right, 1}}, 12);
       }},
      // 5. Hero.
      {QRectF(342, 8, 320, 592), Frame::none, std::nullopt,
       [this] {
         // Title and subtitle are given no hint text, unlike most fields, because they lie over
         // the image.
         auto* words = column(
             {{natural(text(QStringLiteral("hero.title"), QString(), Look::caps(poster::titleStyle().withSize(18), 2))),
               0},
              {natural(text(QStringLiteral("hero.subtitle"), QString(), Look::caps(poster::smallStyle(), 3))), 0},
              {nullptr, 1}},
             4);
         return sheet::overlay(slot(QStringLiteral("hero"), QStringLiteral("HERO IMAGE")), words, [](QSize size) {
           // Places the words near the bottom: for a size of 320 by 592 the top is 592 - 30 - 110
           // = 452 and the width 320 - 90 - 16 = 214. Below a width of 106 the subtraction would
           // turn negative, so it stops at 0.
           return QRect(90, size.height() - 30 - 110, std::max(0, size.width() - 90 - 16), 110);
         });
       }},
      // 6. Header tagline.
      {QRectF(1270, 8, 388, 28), Frame::none, std::nullopt,
       [this] {
         // Right-aligned within a box that ends at 1270 + 388 = 1658, in line with the panels
         // beneath it.
         return text(QStringLiteral("header.tagline"), QStringLiteral("HEADER TAGLINE"),
                     Look::plain(poster::smallStyle().withSize(9.5), 2, Qt::AlignRight));
       }},
      // 7. Orthographic views.
      {QRectF(670, 44, 500, 316), Frame::panel, QStringLiteral("Orthographic Views"),
       [this] {
         // One column per view, left to right in the order of the list. The label serves twice, as
         // the slot's own text and as the fixed caption under it, while the id alone is the key.
         std::vector<std::pair<QWidget*, int>> views;
         for (const auto& [id, label] : {std::pair{"ortho.front", "FRONT VIEW"}, {"ortho.side", "SIDE VIEW"},
                                         {"ortho.back", "BACK VIEW"}, {"ortho.three-quarter", "3/4 VIEW"}}) {
           views.push_back({column({{slot(QString::fromLatin1(id), QString::fromLatin1(label)), 1},
                                    {sheet::label(QString::fromLatin1(label), weaponTagStyle(), Qt::AlignHCenter), 0}},
                                   6),
                            1});
         }
         return row(views, 8);
       }},
      // 8. Exploded view.
      {QRectF(1178, 44, 480, 316), Frame::panel, QStringLiteral("Exploded View"),
       [this, callout] {
         // Builds four callouts from the given number on, with a null entry before, between and
         // after them: nine entries in all.
         const auto callouts = [callout](int first) {
           std::vector<std::pair<QWidget*, int>> items{{nullptr, 1}};
           for (int n = first; n < first + 4; ++n) {
             items.push_back({callout(n), 0});
             items.push_back({nullptr, 1});
           }
           return column(items);
         };
         // callouts(1) puts parts 1 to 4 on the left and callouts(5) parts 5 to 8 on the right.
         // Both sides are 112 wide, which keeps the assembly in the middle.
         return row({{wide(callouts(1), 112), 0},
                     {slot(QStringLiteral("exploded"), QStringLiteral("ASSEMBLY")), 1},
                     {wide(callouts(5), 112), 0}},
                    10);
       }},
      // 9. Detail panels.
      {QRectF(670, 368, 988, 210), Frame::panel, QStringLiteral("Detail Panels"),
       [named] {
         std::vector<std::pair<QWidget*, int>> cells;
         // Cell n uses "detail.n" for its image, "detail.n.name" for its name and, through named,
         // "detail.n.note" for its note. Counting starts at 1 because the number also appears in
         // the visible hint.
         for (int n = 1; n <= 8; ++n) {
           cells.push_back({named(QStringLiteral("detail.%1").arg(n), QStringLiteral("DETAIL %1").arg(n),
                                  QStringLiteral("detail.%1.name").arg(n), QStringLiteral("DETAIL %1").arg(n)),
                            1});
         }
         return row(cells, 8);
       }},
      // 10. Materials.
      {QRectF(342, 606, 576, 160), Frame::panel, QStringLiteral("Material & Texture"),
       [named] {
         std::vector<std::pair<QWidget*, int>> cells;
         // Works like the detail cells, but the name's hint is the bare word "MATERIAL"; only the
         // slot's label carries the number.
         for (int n = 1; n <= 5; ++n) {
           cells.push_back({named(QStringLiteral("material.%1").arg(n), QStringLiteral("MATERIAL %1").arg(n),
                                  QStringLiteral("material.%1.name").arg(n), QStringLiteral("MATERIAL")),
                            1});
         }
         return row(cells, 8);
       }},
      // 11. Colour palette.
      {QRectF(926, 586, 276, 180), Frame::panel, QStringLiteral("Color Palette"),
       [tile] {
         // Takes the number of its first tile, so line(1) holds tiles 1 to 3 and line(4) tiles 4
         // to 6. Together they use up the six palette defaults; a further line would need more
         // names.
         const auto line = [tile](int first) {
           return row({{tile(first), 1}, {tile(first + 1), 1}, {tile(first + 2), 1}}, 8);
         };
         return column({{line(1), 1}, {line(4), 1}}, 8);
       }},
      // 12. Dimensions.
      {QRectF(1210, 586, 448, 180), Frame::panel, QStringLiteral("Dimensions & Construction"),
       [this] {
         // The length is the core value shown by formatWeaponLength's rules elsewhere, so its hint
         // also ends in "mm". The notes have the key "dimensions.notes", apart from the drawing's
         // "dimensions".
         auto* facts = column(
             {{sheet::label(QStringLiteral("TOTAL LENGTH"), weaponTagStyle()), 0},
              {natural(core(kLength, QStringLiteral("\u2014 mm"), Look::plain(poster::titleStyle().withSize(14)))), 0},
              {text(QStringLiteral("dimensions.notes"), QStringLiteral("Construction notes, one per line"),
                    Look::plain(weaponNoteStyle(), 6)),
               1}},
             4);
         return row({{slot(QStringLiteral("dimensions"), QStringLiteral("TECHNICAL DRAWING")), 1}, {wide(facts, 150), 0}},
                    12);
       }},
      // 13. Modes.
      {QRectF(14, 774, 744, 142), Frame::panel, QStringLiteral("Function / Combat Mode"),
       [this, modeText] {
         // Reads from left to right as a change of state: the inactive image and text, the
         // caption, then the active image and text. Each name given to modeText must match the end
         // of its slot's key, so that image and texts stay under the same "mode." prefix.
         return row({{wide(slot(QStringLiteral("mode.inactive"), QStringLiteral("INACTIVE")), 150), 0},
                     {modeText(QStringLiteral("inactive"), QStringLiteral("INACTIVE MODE")), 1},
                     {wide(column({{nullptr, 1},
                                   {natural(text(QStringLiteral("mode.caption"), QStringLiteral("STATE CHANGE"),
                                                 Look::caps(weaponTagStyle(), 4, Qt::AlignHCenter))),
                                    0},
                                   {nullptr, 1}}),
                           90),
                      0},
                     {wide(slot(QStringLiteral("mode.active"), QStringLiteral("ACTIVE")), 150), 0},
                     {modeText(QStringLiteral("active"), QStringLiteral("ACTIVE MODE")), 1}},
                    10);
       }},
      // 14. Technical notes.
      {QRectF(766, 774, 306, 142), Frame::panel, QStringLiteral("Technical Notes"),
       [this] {
         // The notes take the weight and the quote keeps its natural height at the bottom.
         return column({{text(QStringLiteral("technical.notes"), QStringLiteral("Technical notes, one per line"),
                              Look::plain(weaponNoteStyle(), 6)),
                         1},
                        {natural(text(QStringLiteral("technical.quote"), QStringLiteral("\"ENGINEERING QUOTE\""),
                                      Look::caps(weaponTagStyle()))),
                         0}},
                       4);
       }},
      // 15. Banner.
      {QRectF(1080, 774, 500, 142), Frame::none, std::nullopt,
       [this] {
         auto* words = column(
             {{natural(
                   text(QStringLiteral("banner.title"), QString(), Look::shrunk(poster::titleStyle().withSize(20)))),
               0},
              {natural(text(QStringLiteral("banner.tagline"), QString(), Look::caps(poster::smallStyle(), 3))), 0},
              {nullptr, 1}},
             4);
         return sheet::overlay(slot(QStringLiteral("banner"), QStringLiteral("BANNER")), words, [](QSize size) {
           // Places the words at the right: for a width of 500 the left edge is 500 - 14 - 250 =
           // 236. Unlike in the hero, the width stays 250 and the position gives way, stopping at
           // 0 once the banner is narrower than 264.
           return QRect(std::max(0, size.width() - 14 - 250), 22, 250, 96);
         });
       }},
      // 16. Side tagline.
      {QRectF(1588, 774, 70, 142), Frame::none, std::nullopt,
       [this] {
         // Fills the strip beside the banner, from 1588 to 1658, and has no hint text.
         return text(QStringLiteral("side.tagline"), QString(), Look::plain(poster::smallStyle().withSize(9.5), 9));
       }},
      // 17, 18. Footers.
      {QRectF(14, 922, 800, 14), Frame::none, std::nullopt,
       [this] {
         // The two footers are separate fields of equal width, 14 to 814 and 858 to 1658, which
         // leaves 44 units between them.
         return text(QStringLiteral("footer.left"), QStringLiteral("FOOTER"),
                     Look::plain(poster::smallStyle().withSize(9)));
       }},
      {QRectF(858, 922, 800, 14), Frame::none, std::nullopt,
       [this] {
         // Right alignment ends this footer at the same edge as the panels above.
         return text(QStringLiteral("footer.right"), QStringLiteral("FOOTER TAGLINE"),
                     Look::plain(poster::smallStyle().withSize(9), 1, Qt::AlignRight));
       }},
  };
}

}  // namespace zelk
