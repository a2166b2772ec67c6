// The weapon and wardrobe design sheets, empty and filled with pictures
// drawn here, and their detail boards, desktop for each section and compact.
#include "core/images/cover_image_view.h"
#include "database/project/project_database.h"
#include "features/assets/application/asset_providers.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "features/poster/presentation/poster_stack.h"
#include "features/production_assets/presentation/design_board_parts.h"
#include "features/production_assets/presentation/design_sheet.h"
#include "features/wardrobe/presentation/wardrobe_poster.h"
#include "features/wardrobe/presentation/wardrobe_workspace_screen.h"
#include "features/weapon/presentation/weapon_poster.h"
#include "features/weapon/presentation/weapon_workspace_screen.h"
#include "project_store/persistence/project_session.h"
#include "shell/shell_tour_fixture.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

namespace zelk::testing {
namespace {

// Supplies the tour with named scenes and with the tests that tell when a scene is ready. The
// fixture draws sample pictures into a temporary folder and fills a project database. Sheet scenes
// are built straight from poster data and documents, while board scenes mount workspace screens
// that read the database. Two loading checks report work still running on a page, and a scene can
// add its own condition for what must be visible. Scenes build their widgets only when called and
// refer back to the fixture, so it has to outlive them.
const TourLoading kSheetSlots("design sheet slots", [](QWidget* page) {
  for (DesignSheet* sheet : page->findChildren<DesignSheet*>()) {
    // The slots are searched from the sheet's stack because that sits in a graphics proxy, where a
    // search from the page would not reach them.
    const QList<PosterImageSlot*> found = sheet->stack()->findChildren<PosterImageSlot*>();
    if (std::any_of(found.begin(), found.end(), [](PosterImageSlot* slot) { return slot->isLoading(); })) return true;
  }
  return false;
});

// A reference tile decodes its preview on a worker too.
const TourLoading kBoardPreviews("board reference previews", [](QWidget* page) {
  for (BoardReferenceTile* tile : page->findChildren<BoardReferenceTile*>()) {
    auto* preview = tile->findChild<CoverImageView*>();
    // A tile counts as loading only if it has a file and a preview without an image. One without a
    // file is passed over, since no picture would ever arrive to end the wait.
    if (tile->shownFile() && preview != nullptr && !preview->showsImage()) return true;
  }
  return false;
});

// A blade on a dusk gradient, or a folded cloth when `cloth`, in the hue
// `hue`.
QString drawDesignSample(const QString& path, int hue, bool cloth) {
  // A new QImage has undefined pixels, so the gradient has to cover the whole rectangle before the
  // shapes are drawn.
  QImage image(480, 600, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  QLinearGradient sky(0, 0, 0, 600);
  sky.setColorAt(0, QColor::fromHsv(hue, 120, 60));
  // Wraps the shifted hue into 0 to 359: the last cloth has hue 325, and 325 + 40 becomes 5. The
  // line above needs no wrap because the callers pass hues below 360.
  sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 160, 170));
  painter.fillRect(image.rect(), sky);
  painter.setPen(Qt::NoPen);
  if (cloth) {
    for (int fold = 0; fold < 6; ++fold) {
      // Hides the file name parameter of the same name inside the loop; the save at the end uses
      // the parameter again.
      QPainterPath path;
      path.moveTo(80 + fold * 55, 90);
      // Each fold runs down its left edge, across the hem and back up its right edge, and filling
      // closes the open top. Fold 0 spans x 80 to 125 at the top and fold 1 starts at 135, so a
      // strip of background 10 wide shows between them.
      path.cubicTo(40 + fold * 60, 300, 140 + fold * 50, 380, 90 + fold * 58, 540);
      path.lineTo(130 + fold * 58, 540);
      path.cubicTo(180 + fold * 50, 380, 80 + fold * 60, 300, 125 + fold * 55, 90);
      // Each fold shifts the hue by 12 and darkens by 14, from 200 down to 130 at the sixth, which
      // keeps neighbours distinguishable.
      painter.setBrush(QColor::fromHsv((hue + fold * 12) % 360, 110, 200 - fold * 14));
      painter.drawPath(path);
    }
  } else {
    QPainterPath blade;
    // The outline is symmetric about x = 240: the tip at the top, 60 wide at y 120 and narrowing
    // to 44 at y 420, where the guard begins.
    blade.moveTo(240, 40);
    blade.lineTo(270, 120);
    blade.lineTo(262, 420);
    blade.lineTo(218, 420);
    blade.lineTo(210, 120);
    blade.closeSubpath();
    // The blade has the same colour in each picture; only the background and the guard take the
    // hue, and these tell the samples apart.
    painter.setBrush(QColor(0xD8, 0xDE, 0xEA));
    painter.drawPath(blade);
    painter.setBrush(QColor::fromHsv(hue, 200, 220));
    painter.drawRoundedRect(QRectF(160, 420, 160, 22), 8, 8);
    painter.setBrush(QColor(0x3A, 0x2A, 0x22));
    // Starts at y 442, where the guard of height 22 drawn from 420 ends, so the two meet without a
    // gap.
    painter.drawRect(QRectF(228, 442, 24, 110));
  }
  // Finishes painting on the image before it is written out; the painter would otherwise stay
  // active on it until the function returns.
  painter.end();
  image.save(path);
  // Handing the path back lets the caller draw a sample and add it to its list in one step.
  return path;
}

// Holds what the scenes share: the open session, six pictures for each kind of sheet and the
// documents for the filled sheets. Everything is prepared in the constructor, so a scene can be
// built at any time afterwards and in any order.
struct DesignSheetTour : ShellTour {
  DesignSheetTour() {
    session = open(project);
    for (int n = 0; n < 6; ++n) {
      // Blade hues run from 0 to 250 and cloth hues from 200 to 325, so the six of a kind all
      // differ.
      blades << drawDesignSample(pictures.filePath(QStringLiteral("blade%1.png").arg(n)), n * 50, false);
      cloths << drawDesignSample(pictures.filePath(QStringLiteral("cloth%1.png").arg(n)), 200 + n * 25, true);
    }
    ProjectDatabase& db = session->database();
    // Adds the general row that a weapon or wardrobe row refers to by asset_id. Both times are
    // fixed at 0, so nothing drawn from them changes from one run to the next.
    const auto asset = [&](const char* id, const char* name, const char* type) {
      db.execute(QStringLiteral("INSERT INTO assets (id, project_id, name, type, created_at, updated_at) "
                                "VALUES (?, ?, ?, ?, 0, 0)"),
                 {QString::fromLatin1(id), project, QString::fromLatin1(name), QString::fromLatin1(type)});
    };
    asset("w1", "Glass Fang", "weapon");
    db.execute(QStringLiteral(
                   "INSERT INTO weapons (asset_id, project_id, name, weapon_type, description, primary_material, "
                   "secondary_material, energy_type, core_type, length_mm, weight_kg, notes) VALUES ('w1', ?, "
                   "'Glass Fang', 'Glaive', 'A ceremonial glaive whose blade was grown in a salt furnace; it rings "
                   "when the tide turns.', 'Salt glass', 'Ash wood', 'Tidal', 'Resonant pearl', 1850, 3.25, "
                   "'Balance point two hands below the blade.\nThe pearl is kept wrapped in silk.')"),
               {project});
    db.execute(QStringLiteral("INSERT INTO weapon_components (id, weapon_id, name, component_type, sort_order) "
                              "VALUES ('c1', 'w1', 'Blade', 'blade', 1), ('c2', 'w1', 'Pearl socket', 'core', 2), "
                              "('c3', 'w1', 'Haft', 'grip', 3), ('c4', 'w1', 'Butt spike', 'tip', 4)"));
    db.execute(QStringLiteral("INSERT INTO weapon_measurements (id, weapon_id, label, value, unit, sort_order) VALUES "
                              "('m1', 'w1', 'Blade', 62.5, 'cm', 1), ('m2', 'w1', 'Haft', 120, 'cm', 2)"));
    // The hex values come in two forms, with a leading # and six digits, and as eight digits
    // without it, so the board has to draw both. The last colour has an empty usage.
    db.execute(QStringLiteral("INSERT INTO weapon_colors (id, weapon_id, name, hex_value, usage, sort_order) VALUES "
                              "('k1', 'w1', 'Salt white', '#E8ECF2', 'blade', 1), ('k2', 'w1', 'Tide blue', "
                              "'FF1F4E79', 'pearl', 2), ('k3', 'w1', 'Ash', '#6B5B4B', '', 3)"));
    db.execute(QStringLiteral("INSERT INTO weapon_energy_profiles (weapon_id, energy_type, activation, "
                              "emission_color) VALUES ('w1', 'Tidal', 'At the turn of the tide', '#7FD4FF')"));
    db.execute(QStringLiteral("INSERT INTO weapon_variants (id, weapon_id, name) VALUES ('v1', 'w1', 'Ceremonial'), "
                              "('v2', 'w1', 'Battle-worn')"));
    // Covers different states of a reference: r1 and r3 take the two bound pictures in that order,
    // r2 has an empty path, and r4 names a file that this fixture does not create.
    db.execute(QStringLiteral("INSERT INTO weapon_references (id, weapon_id, reference_type, file_path, priority) "
                              "VALUES ('r1', 'w1', 'Front', ?, 1), ('r2', 'w1', 'Side', '', 2), ('r3', 'w1', "
                              "'Exploded component', ?, 3), ('r4', 'w1', 'Detail texture', 'assets/gone.png', 4)"),
               {blades[0], blades[1]});

    asset("d1", "Ember Court Coat", "wardrobe");
    db.execute(QStringLiteral("INSERT INTO wardrobes (asset_id, project_id, name, category, description, "
                              "primary_material, fabric, fit, style, notes) VALUES ('d1', ?, 'Ember Court Coat', "
                              "'Outerwear', 'Worn to the winter court; the lining shows only when the wearer bows.', "
                              "'Wool', 'Brocade', 'Long, fitted', 'Court', '')"),
               {project});
    db.execute(QStringLiteral("INSERT INTO wardrobe_components (id, wardrobe_id, name, component_type, material, "
                              "fabric, sort_order) VALUES ('a', 'd1', 'Coat', 'Garment', 'Wool', 'Brocade', 1), "
                              "('b', 'd1', 'Sash', 'Ornamental belt', 'Silk', '', 2), ('c', 'd1', 'Brooch', "
                              "'Jewelry set', 'Gold', '', 3), ('d', 'd1', 'Boots', 'Shoe', 'Leather', '', 4)"));
    db.execute(QStringLiteral("INSERT INTO wardrobe_colors (id, wardrobe_id, name, hex_value, sort_order) VALUES "
                              "('x', 'd1', 'Ember', '#B5482A', 1), ('y', 'd1', 'Soot', '#2B2B30', 2), "
                              "('z', 'd1', 'Gilt', '#D9B25F', 3)"));
    // The default is the second variant, so a board that merely marked the first one would look
    // different.
    db.execute(QStringLiteral("INSERT INTO wardrobe_variants (id, wardrobe_id, name, is_default) VALUES "
                              "('p', 'd1', 'Day', 0), ('q', 'd1', 'Court night', 1)"));
    // The two bound cloths go to the front and fabric references; the inside view between them has
    // no file.
    db.execute(QStringLiteral("INSERT INTO wardrobe_references (id, wardrobe_id, reference_type, file_path, "
                              "priority) VALUES ('s', 'd1', 'Front', ?, 1), ('t', 'd1', 'Inside view', '', 2), "
                              "('u', 'd1', 'Fabric texture', ?, 3)"),
               {cloths[0], cloths[1]});
    // Waits for each import, so the thumbnails are in place before any scene is built. Picture 2
    // is not used by a reference, which keeps a thumbnail recognisable beside them.
    blockingWait(assetThumbnailImporter(*container)->importFromFile(QStringLiteral("w1"), blades[2]));
    blockingWait(assetThumbnailImporter(*container)->importFromFile(QStringLiteral("d1"), cloths[2]));
  }

  // Builds a new document on each call. It leaves out the mode titles and palette labels, which
  // keep their defaults, and the notes of exploded parts and materials, which keep their hints, so
  // the filled sheet shows those states too.
  PosterDocument filledWeapon() const {
    PosterDocument document;
    const std::vector<std::pair<const char*, const char*>> texts{
        {"brand", "Tidewright"}, {"brand.subtitle", "Design / analyze / refine"},
        {"subtitle", "Salt Court arsenal"}, {"affiliation", "Salt Court"}, {"class", "Relic"},
        {"tagline", "It rings when the tide turns"}, {"keywords", "Salt / Tide / Oath"},
        {"symbol.name", "The Pearl"}, {"symbol.tagline", "Patience"}, {"symbol.quote", "\"Wait for the water.\""},
        {"hero.title", "Glass Fang"}, {"hero.subtitle", "Blade of the last tide-warden"},
        {"header.tagline", "Issue 04 — salt glass series"}, {"dimensions.notes", "Blade 62.5 cm\nHaft 120 cm\nPearl 4 cm"},
        {"mode.inactive.notes", "Clear blade, the pearl dark."}, {"mode.active.notes", "The blade clouds blue and hums."},
        {"mode.caption", "At the turn of the tide"}, {"technical.notes", "Grown, not forged.\nNever quench in fresh water."},
        {"technical.quote", "\"Salt remembers\""}, {"banner.title", "Glass Fang"}, {"banner.tagline", "Tidewright relics"},
        {"side.tagline", "Salt glass, ash wood, one pearl."}, {"footer.left", "Tidewright design bureau"},
        {"footer.right", "Every tide has a keeper"}};
    // The texts are read as UTF-8 because the header tagline holds a long dash, which Latin-1
    // would turn into several wrong characters. The keys are plain ASCII.
    for (const auto& [key, text] : texts) document.fields.set(QString::fromLatin1(key), QString::fromUtf8(text));
    for (int n = 1; n <= 8; ++n) {
      document.fields.set(QStringLiteral("exploded.%1.name").arg(n), QStringLiteral("Part %1").arg(n));
      document.fields.set(QStringLiteral("detail.%1.name").arg(n), QStringLiteral("Detail %1").arg(n));
      document.fields.set(QStringLiteral("detail.%1.note").arg(n), QStringLiteral("Etched ring"));
    }
    for (int n = 1; n <= 5; ++n) document.fields.set(QStringLiteral("material.%1.name").arg(n), QStringLiteral("Salt glass"));
    const QStringList hexes{"#E8ECF2", "#1B2330", "#1F4E79", "#7FD4FF", "#F5F0D8", "#8C8C96"};
    for (int n = 1; n <= 6; ++n) document.fields.set(QStringLiteral("palette.%1.hex").arg(n), hexes[n - 1]);
    QStringList slots{"emblem", "symbol", "symbol.art", "hero", "ortho.front", "ortho.side", "ortho.back",
                      "ortho.three-quarter", "exploded", "dimensions", "mode.inactive", "mode.active", "banner"};
    for (int n = 1; n <= 8; ++n) slots << QStringLiteral("detail.%1").arg(n);
    for (int n = 1; n <= 5; ++n) slots << QStringLiteral("material.%1").arg(n);
    // The 26 slots share six blades in turn: index 5, ortho.side, gets the last one and index 6,
    // ortho.back, starts again with the first. Neighbours in the list therefore get different
    // pictures.
    for (int i = 0; i < slots.size(); ++i) document.images.set(slots[i], blades[i % blades.size()]);
    return document;
  }

  // The wardrobe's counterpart, with its own keys and the cloth pictures. Palette labels and the
  // notes of materials and accessories are left unset, so they show their defaults and hints.
  PosterDocument filledWardrobe() const {
    PosterDocument document;
    const std::vector<std::pair<const char*, const char*>> texts{
        {"brand", "Ember Court"}, {"element", "Fire"}, {"colorTone", "Warm"}, {"usage", "Court"}, {"version", "v2"},
        {"emblem.tagline", "Warmth kept close"}, {"header.tagline", "Winter court season, first fitting"},
        {"main.caption", "Full court dress"}, {"main.tags", "Wool\nBrocade\nGilt\nSilk"}, {"palette.caption", "Embers"},
        {"dimensions.notes", "Hem 4 cm above the floor\nSleeves to the knuckle"},
        {"layering.notes", "Shirt\nWaistcoat\nCoat\nSash"}, {"footer.left", "Ember Court wardrobe"},
        {"footer.center", "Fitting 1"}, {"footer.right", "Warmth kept close"}};
    for (const auto& [key, text] : texts) document.fields.set(QString::fromLatin1(key), QString::fromUtf8(text));
    for (int n = 1; n <= 8; ++n) document.fields.set(QStringLiteral("component.%1.name").arg(n), QStringLiteral("Piece %1").arg(n));
    for (int n = 1; n <= 6; ++n) {
      document.fields.set(QStringLiteral("material.%1.name").arg(n), QStringLiteral("Brocade"));
      document.fields.set(QStringLiteral("accessory.%1.name").arg(n), QStringLiteral("Brooch"));
    }
    const QStringList hexes{"#B5482A", "#2B2B30", "#7A1E1E", "#D9B25F", "#F2E6D0", "#8C8C96"};
    for (int n = 1; n <= 6; ++n) document.fields.set(QStringLiteral("palette.%1.hex").arg(n), hexes[n - 1]);
    for (int n = 1; n <= 3; ++n) document.fields.set(QStringLiteral("dimension.%1.label").arg(n), QStringLiteral("120 cm"));
    for (int n = 1; n <= 10; ++n) document.fields.set(QStringLiteral("closeup.%1.label").arg(n), QStringLiteral("Seam %1").arg(n));
    QStringList slots{"emblem", "garment.front", "garment.side", "garment.back", "garment.inside", "main"};
    for (int n = 1; n <= 8; ++n) slots << QStringLiteral("component.%1").arg(n);
    // Material and accessory alternate in the list, so a pair with the same number gets two
    // different cloths: material.1 is at index 14 and takes cloth 2, accessory.1 is at 15 and
    // takes cloth 3.
    for (int n = 1; n <= 6; ++n) slots << QStringLiteral("material.%1").arg(n) << QStringLiteral("accessory.%1").arg(n);
    for (int n = 1; n <= 3; ++n) slots << QStringLiteral("dimension.%1").arg(n);
    for (int n = 1; n <= 10; ++n) slots << QStringLiteral("closeup.%1").arg(n);
    for (int i = 0; i < slots.size(); ++i) document.images.set(slots[i], cloths[i % cloths.size()]);
    return document;
  }

  // Deletes its folder when the fixture goes, and the pictures with it. The documents and
  // reference rows hold only paths into it, so they are of use only while the fixture lives.
  QTemporaryDir pictures;
  QStringList blades;
  QStringList cloths;
  // Declared last and so released first: the fixture lets go of the session before the folder with
  // the pictures is removed.
  std::shared_ptr<ProjectSession> session;
};

// Stricter than the loading check above: a slot that has a path but shows no picture fails here
// even if it is no longer loading. Slots without a path are passed over, and a page without a
// sheet counts as drawn.
bool designSlotsDrawn(QWidget* page) {
  for (DesignSheet* sheet : page->findChildren<DesignSheet*>()) {
    for (PosterImageSlot* slot : sheet->stack()->findChildren<PosterImageSlot*>()) {
      if (slot->imagePath() && !slot->showsImage()) return false;
    }
  }
  return true;
}

// Returns builders, not widgets. They hold the tour by reference but copy the sizes, which are
// locals of this function and are gone by the time a scene is built.
std::vector<TourScene> designSheetScenes(DesignSheetTour& tour) {
  const QSize sheetSize(1600, 920);
  std::vector<TourScene> scenes{
      {QStringLiteral("weapon-sheet-empty"), [sheetSize] { return inFrame(new WeaponPoster({}, {}), sheetSize); }},
      {QStringLiteral("weapon-sheet-filled"),
       [&tour, sheetSize] {
         // The fields are given by position: name, type, concept, length, document. The length is
         // finished text with its unit, because a sheet built this way does not read the database
         // row.
         WeaponPosterData data{QStringLiteral("Glass Fang"), QStringLiteral("Glaive"),
                               QStringLiteral("A ceremonial glaive whose blade was grown in a salt furnace; it rings "
                                              "when the tide turns."),
                               QStringLiteral("1850 mm"), tour.filledWeapon()};
         return inFrame(new WeaponPoster(data, {}), sheetSize);
       },
       designSlotsDrawn},
      {QStringLiteral("wardrobe-sheet-empty"), [sheetSize] { return inFrame(new WardrobePoster({}, {}), sheetSize); }},
      {QStringLiteral("wardrobe-sheet-filled"),
       [&tour, sheetSize] {
         // The order differs from the weapon's: name, category, style, concept, document. All four
         // texts are strings, so swapping two would compile and show them in the wrong places.
         WardrobePosterData data{QStringLiteral("Ember Court Coat"), QStringLiteral("Outerwear"), QStringLiteral("Court"),
                                 QStringLiteral("Worn to the winter court; the lining shows only when the wearer bows."),
                                 tour.filledWardrobe()};
         return inFrame(new WardrobePoster(data, {}), sheetSize);
       },
       designSlotsDrawn},
  };
  const auto boardReady = [](const char* body) {
    // A board counts as ready once a widget with the body's name exists on the page. The lambda
    // keeps the bare pointer, so the name must be a string literal or live as long as the scene.
    return [body](QWidget* page) { return page->findChild<QWidget*>(QString::fromLatin1(body)) != nullptr; };
  };
  // Three sections at two sizes for two kinds of asset make twelve board scenes, added to the four
  // sheet scenes above.
  for (const char* section : {"Details", "Variants", "References"}) {
    const QString lower = QString::fromLatin1(section).toLower();
    // Naming std::tuple in the first entry settles the type of the list, so the second can be
    // plain braces. The compact page is narrower but taller.
    for (const auto& [width, height, suffix] : {std::tuple{1280, 1400, ""}, {900, 1900, "-compact"}}) {
      // The limit lies between the two widths used here: 900 gives compact and 1280 does not. The
      // flag only chooses which body to wait for; the layout follows from the size of the frame.
      const bool compact = width < 1000;
      const QString name = QStringLiteral("-board-") + lower + QString::fromLatin1(suffix);
      // The compact layout has one body name for all three sections. On the desktop, Details has a
      // name of its own and the other two are named after their section.
      const char* weaponBody = compact ? "weapon-compact"
                               : lower == "details" ? "weapon-desktop"
                               : lower == "variants" ? "weapon-section-variants"
                                                     : "weapon-section-references";
      const char* wardrobeBody = compact ? "wardrobe-compact"
                                 : lower == "details" ? "wardrobe-desktop"
                                 : lower == "variants" ? "wardrobe-section-variants"
                                                       : "wardrobe-section-references";
      // Copies the pair into one value that the builders can capture, as width and height end with
      // each turn of the loop.
      const QSize size(width, height);
      scenes.push_back({QStringLiteral("weapon") + name,
                        [&tour, section, size] {
                          // The section pointer is captured as it is, which holds up because it
                          // points to one of the literals in the loop's list.
                          return inFrame(new WeaponWorkspaceScreen(*tour.container, QStringLiteral("w1"),
                                                                   QString::fromLatin1(section)),
                                         size);
                        },
                        boardReady(weaponBody)});
      scenes.push_back({QStringLiteral("wardrobe") + name,
                        [&tour, section, size] {
                          return inFrame(new WardrobeWorkspaceScreen(*tour.container, QStringLiteral("d1"),
                                                                     QString::fromLatin1(section)),
                                         size);
                        },
                        boardReady(wardrobeBody)});
    }
  }
  return scenes;
}

// The template argument names the fixture that designSheetScenes takes by reference, so the two
// have to change together.
const TourScenes<DesignSheetTour> kDesignSheets("design_sheets", designSheetScenes);

}  // namespace
}  // namespace zelk::testing
