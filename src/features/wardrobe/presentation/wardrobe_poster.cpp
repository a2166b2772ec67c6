/*
 * Builds the wardrobe design sheet from a list of elements, each pairing a rectangle with a
 * function that makes its widgets. The constructor stores the values before it places the
 * elements, and texts, image slots and swatches are tied to those values by string keys. An edit
 * leaves by one of two routes: the four core keys are turned back into enum values for the core
 * callback, while the document's own keys, such as "material.3.name", belong to the field, pick
 * and clear callbacks. Calling setData later supplies new values under the same keys.
 */
#include "features/wardrobe/presentation/wardrobe_poster.h"

#include "features/poster/presentation/poster_canvas.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "features/poster/presentation/poster_style.h"
#include "features/poster/presentation/poster_swatch.h"
#include "features/poster/presentation/poster_text.h"

#include <QGridLayout>

#include <algorithm>

namespace zelk {

namespace {

using sheet::column;
using sheet::natural;
using sheet::row;
using sheet::wide;
using Look = PosterText::Look;

const QString kBlankHint = QStringLiteral("\u2014");
const QString kNoteHint = QStringLiteral("Note");
// These four texts tie together the values given in setData, the core() fields in elements() and
// the mapping in coreKey. wardrobeCoreFieldOf compares against them too, so an edit recorded under
// an older spelling would no longer find its field.
const QString kNameKey = QStringLiteral("name");
const QString kCategoryKey = QStringLiteral("category");
const QString kStyleKey = QStringLiteral("style");
const QString kConceptKey = QStringLiteral("concept");

// Returned by value, so a caller can adjust its own copy, as the specification captions do with
// withSize(9), without touching the tags elsewhere.
poster::TextStyle outfitNoteStyle() { return poster::smallStyle().withSize(9.5).withColor(poster::kMuted); }
poster::TextStyle outfitTagStyle() { return poster::labelStyle().withSize(10); }

}  // namespace

// Position matters: palette row n takes entry n - 1 as its fallback, so row 1 gets BASE and row 6
// gets METAL. With fewer than six entries the palette loop would read past the end.
const QStringList& WardrobePoster::paletteDefaults() {
  // Built once, on the first call, which keeps the returned reference valid after the function
  // ends.
  static const QStringList names{QStringLiteral("BASE"),   QStringLiteral("SHADOW"), QStringLiteral("PRIMARY"),
                                 QStringLiteral("ACCENT"), QStringLiteral("LIGHT"),  QStringLiteral("METAL")};
  return names;
}

// Static because the constructor's core callback needs it without an object, and the view uses it
// to name the target of a core edit.
QString WardrobePoster::coreKey(WardrobePosterField field) {
  switch (field) {
    case WardrobePosterField::name: return kNameKey;
    case WardrobePosterField::category: return kCategoryKey;
    case WardrobePosterField::style: return kStyleKey;
    case WardrobePosterField::conceptText: return kConceptKey;
  }
  // Reached only by a value outside the four enumerators. With no default case in the switch, a
  // compiler can warn when a new enumerator is left out.
  return {};
}

// The base sheet reports core edits by key, the owner expects an enum value, and the first
// callback translates between them. It holds its own copy of callbacks.core and does not capture
// this, since the base is still being constructed here. The other three callbacks are moved, each
// from a member of its own, so no move disturbs another.
WardrobePoster::WardrobePoster(const WardrobePosterData& data, Callbacks callbacks, bool bounded, QWidget* parent)
    : DesignSheet(kDesignSize,
                  DesignSheet::Callbacks{
                      .core =
                          [core = callbacks.core](const QString& name, const QString& text) {
                            // Calling an empty std::function throws, so an owner that sets no core
                            // callback simply gets no core edits.
                            if (!core) return;
                            for (WardrobePosterField field : {WardrobePosterField::name, WardrobePosterField::category,
                                                              WardrobePosterField::style, WardrobePosterField::conceptText}) {
                              // The four keys differ, so at most one field matches: "concept"
                              // calls core with conceptText, and a key outside the four calls
                              // nothing.
                              if (coreKey(field) == name) core(field, text);
                            }
                          },
                      .field = std::move(callbacks.field),
                      .pick = std::move(callbacks.pick),
                      .clear = std::move(callbacks.clear)},
                  bounded, parent) {
  setObjectName(QStringLiteral("wardrobe-poster"));
  canvas()->setKind(QStringLiteral("wardrobe"));
  // Values go in before the elements are placed, because the palette builder reads
  // defaultedValue() and document() while it makes each swatch.
  setData(data);
  place(elements());
}

// Splits the data along the line between the two edit routes: the record's four texts under their
// core keys, and the poster document for the rest. A new core field needs an entry here as well as
// in coreKey, in the constructor's field list and in elements().
void WardrobePoster::setData(const WardrobePosterData& data) {
  setValues(
      {{kNameKey, data.name}, {kCategoryKey, data.category}, {kStyleKey, data.style}, {kConceptKey, data.conceptText}},
      data.poster);
}

// Returns descriptions, not widgets: each builder is called through its Element after this
// function has returned. That is why the helpers below are captured by value wherever a builder or
// another helper keeps them; a reference to one of these locals would dangle.
std::vector<DesignSheet::Element> WardrobePoster::elements() {
  // A cell of the materials and accessories grids.
  const auto cell = [this](const QString& prefix, int n, const QString& label, const QString& nameHint) {
    // The base key names the image slot and prefixes both texts. Prefix "accessory" with n = 5
    // gives "accessory.5", "accessory.5.name" and "accessory.5.note".
    const QString base = QStringLiteral("%1.%2").arg(prefix).arg(n);
    // The picture has the only non-zero share, so it takes the height that the two texts leave
    // over.
    return column({{slot(base, label), 1},
                   {natural(text(base + QStringLiteral(".name"), nameHint, Look::caps(outfitTagStyle()))), 0},
                   {natural(text(base + QStringLiteral(".note"), kNoteHint, Look::plain(outfitNoteStyle()))), 0}},
                  2);
  };
  // Six cells in two rows of three, numbered across and then down. The label is a pattern filled
  // in per cell: "FABRIC %1" becomes "FABRIC 4" for the first cell of the second row.
  const auto grid = [cell](const QString& prefix, const QString& label, const QString& nameHint) {
    // Capturing by reference is fine here, since this helper is used only before grid returns.
    const auto line = [&](int first) {
      std::vector<std::pair<QWidget*, int>> cells;
      // The argument is the first number of the row, so line(1) makes cells 1 to 3 and line(4)
      // makes cells 4 to 6.
      for (int n = first; n < first + 3; ++n) cells.push_back({cell(prefix, n, label.arg(n), nameHint), 1});
      return row(cells, 8);
    };
    return column({{line(1), 1}, {line(4), 1}}, 8);
  };
  const auto part = [this](int n) {
    // Padded to two digits with a zero, so part 3 reads "03 ". The number is a plain label and not
    // stored; only the component's name beside it can be edited.
    auto* number = sheet::label(QStringLiteral("%1 ").arg(n, 2, 10, QLatin1Char('0')), outfitTagStyle());
    // One width for every number lets the names start at the same offset in each part.
    number->setFixedWidth(22);
    return column({{slot(QStringLiteral("component.%1").arg(n), QStringLiteral("PART %1").arg(n)), 1},
                   {row({{number, 0},
                         {natural(text(QStringLiteral("component.%1.name").arg(n), QStringLiteral("COMPONENT"),
                                       Look::caps(outfitTagStyle()))),
                          1}}),
                    0}},
                  4);
  };
  // Both ends are included: partRow(4, 5) makes two parts. The parts share the row equally, so a
  // row with fewer parts has wider ones.
  const auto partRow = [part](int first, int last) {
    std::vector<std::pair<QWidget*, int>> parts;
    for (int n = first; n <= last; ++n) parts.push_back({part(n), 1});
    return row(parts, 8);
  };

  // Rectangles are in design units and are fitted to each other by hand, so resizing one means
  // moving its neighbours. Below the header the gaps are 10 units: the garment views end at 128 +
  // 412 = 540 and the materials start at 550. The three blocks of different height in the lower
  // band end together, at 550 + 285 = 570 + 265 = 578 + 257 = 835, and the right edge is 1524,
  // which leaves the same 12 units as on the left.
  return {
      // 1. Brand.
      {QRectF(12, 8, 335, 110), Frame::none, std::nullopt,
       [this] {
         return column({{natural(text(QStringLiteral("brand"), QStringLiteral("BRAND"),
                                      Look::shrunk(poster::titleStyle().withSize(32).withWeight(300).withSpacing(4)))),
                         0},
                        {sheet::label(QStringLiteral("WARDROBE WORKSPACE"), outfitTagStyle().withSpacing(3)), 0},
                        {natural(core(kNameKey, QStringLiteral("OUTFIT SET NAME"),
                                      Look::shrunk(poster::titleStyle().withSize(24).withWeight(600)))),
                         0},
                        {nullptr, 1}},
                       4);
       }},
      // 2. Outfit concept.
      {QRectF(356, 8, 440, 110), Frame::panel, QStringLiteral("Outfit Concept"),
       [this] {
         return core(kConceptKey, QStringLiteral("What is this outfit for and what does it say?"),
                     Look::plain(poster::bodyStyle().withSize(11), 4));
       }},
      // 3. Specification.
      {QRectF(804, 8, 230, 110),
       Frame::panel,
       std::nullopt,
       [this] {
         // The caption column holds the longest caption whole.
         int captionWidth = 78;
         // This list must name the same captions as the rows built below; a longer caption added
         // only there would not be measured. Each is measured in the 9 point style its row uses,
         // plus 2 units of slack: with a widest hint of 80 the column becomes 82, while hints up
         // to 76 leave it at 78.
         for (const char* title : {"STYLE", "CATEGORY", "ELEMENT", "COLOR TONE", "USAGE", "VERSION"}) {
           captionWidth = std::max(
               captionWidth, PosterLabel(QString::fromLatin1(title), outfitTagStyle().withSize(9)).sizeHint().width() + 2);
         }
         // The fixed caption width lines up the colons, and the value gets all the remaining
         // width.
         const auto line = [captionWidth](const QString& title, PosterText* value) {
           auto* caption = sheet::label(title, outfitTagStyle().withSize(9));
           caption->setFixedWidth(captionWidth);
           return row({{caption, 0},
                       {sheet::label(QStringLiteral(":  "), outfitTagStyle().withSize(9)), 0},
                       {natural(value), 1}});
         };
         const Look value = Look::caps(poster::smallStyle().withSize(9.5).withColor(poster::kText));
         // The entries without a widget are equal gaps. One stands before the first line and one
         // after each of the six, so the lines spread evenly over the height of the panel.
         std::vector<std::pair<QWidget*, int>> rows{{nullptr, 1}};
         // Style and category are made with core() and are saved to the item's record, although
         // they look just like the four document texts after them. Swapping core() for text()
         // would change where the value is stored.
         rows.push_back({line(QStringLiteral("STYLE"), core(kStyleKey, kBlankHint, value)), 0});
         rows.push_back({nullptr, 1});
         rows.push_back({line(QStringLiteral("CATEGORY"), core(kCategoryKey, kBlankHint, value)), 0});
         rows.push_back({nullptr, 1});
         // Naming std::pair on the first entry fixes the element type of the list; with bare
         // braces throughout it could not be deduced.
         for (const auto& [title, key] : {std::pair{"ELEMENT", "element"}, {"COLOR TONE", "colorTone"},
                                          {"USAGE", "usage"}, {"VERSION", "version"}}) {
           rows.push_back({line(QString::fromLatin1(title), text(QString::fromLatin1(key), kBlankHint, value)), 0});
           rows.push_back({nullptr, 1});
         }
         return column(rows);
       },
       {},
       QMargins(10, 4, 10, 4)},
      // 4. Emblem.
      {QRectF(1042, 8, 318, 110),
       Frame::panel,
       std::nullopt,
       [this] {
         return row({{wide(slot(QStringLiteral("emblem"), QStringLiteral("EMBLEM")), 110), 0},
                     {column({{nullptr, 1},
                              {natural(text(QStringLiteral("emblem.tagline"), QStringLiteral("EMBLEM TAGLINE"),
                                            Look::caps(poster::smallStyle(), 3, Qt::AlignHCenter))),
                               0},
                              {nullptr, 1}}),
                      1}},
                    10);
       },
       {},
       QMargins(8, 8, 8, 8)},
      // 5. Header tagline.
      {QRectF(1368, 8, 156, 110),
       Frame::panel,
       std::nullopt,
       [this] {
         return text(QStringLiteral("header.tagline"), QStringLiteral("TAGLINE"), Look::caps(poster::smallStyle(), 5));
       },
       {},
       QMargins(10, 8, 10, 8)},
      // 6. Garment views.
      {QRectF(12, 128, 670, 412), Frame::panel, QStringLiteral("Orthographic Garment Views"),
       [this] {
         std::vector<std::pair<QWidget*, int>> views;
         // The third value is the share of the width: of 15 shares the side view gets 3 and each
         // of the other views 4. The label serves both as the heading and as the slot's own label.
         for (const auto& [id, label, share] :
              {std::tuple{"garment.front", "FRONT VIEW", 4}, {"garment.side", "SIDE VIEW", 3},
               {"garment.back", "BACK VIEW", 4}, {"garment.inside", "INSIDE VIEW (OPENED)", 4}}) {
           views.push_back({column({{sheet::label(QString::fromLatin1(label), outfitTagStyle(), Qt::AlignHCenter), 0},
                                    {slot(QString::fromLatin1(id), QString::fromLatin1(label)), 1}},
                                   6),
                            share});
         }
         return row(views, 8);
       }},
      // 7. Components.
      {QRectF(692, 128, 368, 432), Frame::panel, QStringLiteral("Wardrobe Components"),
       [partRow] {
         // The eight parts fall into rows of three, two and three, whose heights are shared 5 : 3
         // : 2, so the first row has the largest pictures.
         return column({{partRow(1, 3), 5}, {partRow(4, 5), 3}, {partRow(6, 8), 2}}, 8);
       }},
      // 8. Main outfit.
      {QRectF(1070, 128, 454, 440), Frame::panel, QStringLiteral("Main Wardrobe"),
       [this] {
         auto* main = column({{slot(QStringLiteral("main"), QStringLiteral("FULL OUTFIT")), 1},
                              {natural(text(QStringLiteral("main.caption"), QStringLiteral("CAPTION"),
                                            Look::caps(outfitTagStyle(), 1, Qt::AlignRight))),
                               0}},
                             6);
         return row({{main, 1},
                     {wide(text(QStringLiteral("main.tags"), QStringLiteral("TAGS"),
                                Look::caps(poster::smallStyle().withSize(9.5), 14)),
                           72),
                      0}},
                    10);
       },
       [] { return sheet::label(QStringLiteral("(EXPLODED VIEW)"), poster::smallStyle().withSize(9.5)); }},
      // 9. Materials.
      {QRectF(12, 550, 350, 285), Frame::panel, QStringLiteral("Material & Fabric"),
       [grid] { return grid(QStringLiteral("material"), QStringLiteral("FABRIC %1"), QStringLiteral("MATERIAL")); }},
      // 10. Colour palette.
      {QRectF(372, 550, 244, 285), Frame::panel, QStringLiteral("Color Palette"),
       [this] {
         std::vector<std::pair<QWidget*, int>> rows;
         // Swatches are not made by text(), so each one is wired by hand here: its first values,
         // its two commits, its object names and its updates.
         for (int n = 1; n <= 6; ++n) {
           const QString base = QStringLiteral("palette.%1").arg(n);
           const QString labelKey = base + QStringLiteral(".label");
           const QString hexKey = base + QStringLiteral(".hex");
           // The label uses this fallback in three places: the first value, the commit and the
           // later update. They must agree, or a row could show one default and commit against
           // another. The hex value has no fallback and is an empty text when the document has
           // none.
           const QString fallback = paletteDefaults()[n - 1];
           // A copy, which the swatch's commit function keeps. It may be unset, hence the test
           // before the call.
           const FieldCallback field = callbacks().field;
           auto* swatch = new PosterSwatch(
               defaultedValue(labelKey, fallback, true), document().field(hexKey).value_or(QString()),
               [this, labelKey, fallback](const QString& typed) { commitDefaulted(labelKey, fallback, true, typed); },
               [field, hexKey](const QString& typed) {
                 if (field) field(hexKey, typed);
               });
           // Names made from the document keys tell the rows apart, since every swatch has the
           // same two texts.
           swatch->labelText()->setObjectName(textName(labelKey));
           swatch->colourText()->setObjectName(textName(hexKey));
           // Registers how the swatch takes over later values. It reads the document again on each
           // run instead of keeping the values from construction, which would go stale after the
           // next setData.
           onValues([this, swatch, labelKey, hexKey, fallback] {
             swatch->setValues(defaultedValue(labelKey, fallback, true), document().field(hexKey).value_or(QString()),
                               document().holds(labelKey), document().holds(hexKey));
           });
           rows.push_back({swatch, 1});
         }
         rows.push_back({natural(text(QStringLiteral("palette.caption"), QStringLiteral("PALETTE NAME"),
                                      Look::caps(outfitTagStyle(), 1, Qt::AlignHCenter))),
                         0});
         return column(rows, 6);
       }},
      // 11. Accessories.
      {QRectF(626, 570, 348, 265), Frame::panel, QStringLiteral("Accessories"),
       [grid] { return grid(QStringLiteral("accessory"), QStringLiteral("ITEM %1"), QStringLiteral("ACCESSORY")); }},
      // 12. Dimensions.
      {QRectF(984, 578, 540, 257), Frame::panel, QStringLiteral("Dimensions & Construction"),
       [this] {
         std::vector<std::pair<QWidget*, int>> drawings;
         for (int n = 1; n <= 3; ++n) {
           // The keys run from "dimension.1" to "dimension.3", whereas the notes below use the
           // plural "dimensions.notes"; the two prefixes are separate.
           drawings.push_back(
               {column({{slot(QStringLiteral("dimension.%1").arg(n), QStringLiteral("DRAWING %1").arg(n)), 1},
                        {natural(text(QStringLiteral("dimension.%1.label").arg(n), QStringLiteral("MEASURE"),
                                      Look::plain(poster::smallStyle(), 1, Qt::AlignHCenter))),
                         0}},
                       4),
                1});
         }
         auto* notes = column({{sheet::label(QStringLiteral("KEY NOTES"), outfitTagStyle()), 0},
                               {text(QStringLiteral("dimensions.notes"), QStringLiteral("One note per line"),
                                     Look::plain(outfitNoteStyle(), 9)),
                                3},
                               {sheet::label(QStringLiteral("LAYERING ORDER"), outfitTagStyle()), 0},
                               {text(QStringLiteral("layering.notes"), QStringLiteral("Inner to outer, one per line"),
                                     Look::plain(outfitNoteStyle(), 6)),
                                2}},
                              4);
         // Added last and with share 0, so the notes stand to the right of the drawings and the
         // three drawings divide the remaining width equally.
         drawings.push_back({wide(notes, 130), 0});
         return row(drawings, 10);
       }},
      // 13. Close-ups.
      {QRectF(12, 845, 1512, 142), Frame::panel, QStringLiteral("Close Up Detail"),
       [this] {
         std::vector<std::pair<QWidget*, int>> cells;
         // The number alone separates the ten cells: the picture is stored under "closeup.10" and
         // its text under "closeup.10.label". The same "DETAIL 10" serves as slot label and as
         // text hint.
         for (int n = 1; n <= 10; ++n) {
           cells.push_back(
               {column({{slot(QStringLiteral("closeup.%1").arg(n), QStringLiteral("DETAIL %1").arg(n)), 1},
                        {natural(text(QStringLiteral("closeup.%1.label").arg(n), QStringLiteral("DETAIL %1").arg(n),
                                      Look::caps(outfitTagStyle(), 1, Qt::AlignHCenter))),
                         0}},
                       4),
                1});
         }
         return row(cells, 8);
       }},
      // 14 to 16. Footers.
      {QRectF(12, 996, 500, 16), Frame::none, std::nullopt,
       [this] {
         return text(QStringLiteral("footer.left"), QStringLiteral("FOOTER"),
                     Look::caps(poster::smallStyle().withSize(9)));
       }},
      {QRectF(518, 996, 500, 16), Frame::none, std::nullopt,
       [this] {
         return text(QStringLiteral("footer.center"), QString(),
                     Look::caps(poster::smallStyle().withSize(9), 1, Qt::AlignHCenter));
       }},
      {QRectF(1024, 996, 500, 16), Frame::none, std::nullopt,
       [this] {
         return text(QStringLiteral("footer.right"), QStringLiteral("FOOTER TAGLINE"),
                     Look::caps(poster::smallStyle().withSize(9), 1, Qt::AlignRight));
       }},
  };
}

}  // namespace zelk
