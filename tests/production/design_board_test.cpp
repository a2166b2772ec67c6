// The weapon and wardrobe detail boards: the rules behind their texts, the
// reference tiles, and which arrangement each width and section gets.
#include "features/production_assets/presentation/design_board_parts.h"
#include "features/wardrobe/presentation/wardrobe_detail_cards.h"
#include "features/wardrobe/presentation/wardrobe_workspace_screen.h"
#include "features/weapon/presentation/weapon_detail_cards.h"
#include "features/weapon/presentation/weapon_workspace_screen.h"
#include "features/assets/presentation/asset_thumbnail_card.h"
#include "features/weapon/application/weapon_workspace_providers.h"
#include "features/weapon/domain/weapon_poster_edit.h"
#include "design_sheet_fixture.h"
#include "support/temp_folders.h"

#include <QImage>
#include <QMap>

namespace zelk::testing {
namespace {

// The em dash that the tests below expect wherever a value is absent.
QString sheetDash() { return QStringLiteral("\u2014"); }

// Takes any range whose items have a `referenceType` and keeps their order, so the comparisons
// below check the order within a group as well as its members.
QStringList sheetReferenceTypes(const auto& references) {
  QStringList out;
  for (const auto& reference : references) out << reference.referenceType;
  return out;
}

TEST(DesignBoardRules, NumbersAndMeasurementsKeepTheirUnitAndEmptyValuesShowADash) {
  // Whole numbers lose their decimals (850.0 becomes "850 mm") and fractions keep theirs. Without
  // a value the dash stands alone, with no unit behind it.
  const struct {
    std::optional<double> value;
    const char* unit;
    QString shown;
  } numbers[] = {{850.0, "mm", "850 mm"}, {3.25, "kg", "3.25 kg"}, {std::nullopt, "mm", sheetDash()}, {12.5, "mm", "12.5 mm"}};
  for (const auto& c : numbers) EXPECT_EQ(weaponNumber(c.value, QString::fromLatin1(c.unit)), c.shown);
  EXPECT_EQ(weaponMeasurementText({QStringLiteral("Blade"), 70, QStringLiteral("cm")}), QStringLiteral("70 cm"));
  // The space between number and unit stays when the unit is empty, which is why the expected text
  // ends in a blank.
  EXPECT_EQ(weaponMeasurementText({QStringLiteral("Grip"), 20.5, QString()}), QStringLiteral("20.5 "));
  // Unlike `weaponNumber`, this formatter answers an absent length with an empty string, not with
  // the dash.
  EXPECT_EQ(formatWeaponLength(std::nullopt), QString());

  // With no weapon at all the specification still has its five values, each a dash, so a caller
  // needs no separate branch for a missing weapon.
  const WeaponSpecificationData absent = weaponSpecification(std::nullopt);
  EXPECT_EQ(absent, (WeaponSpecificationData{sheetDash(), sheetDash(), sheetDash(), sheetDash(), sheetDash()}));
  // Three values are filled in and the other two are left unset. The expected result shows that
  // each value falls back to the dash on its own.
  WeaponModel weapon;
  weapon.weaponType = QStringLiteral("Glaive");
  weapon.lengthMm = 850.0;
  weapon.weightKg = 3.25;
  EXPECT_EQ(weaponSpecification(weapon),
            (WeaponSpecificationData{"Glaive", "850 mm", "3.25 kg", sheetDash(), sheetDash()}));
}

// The alpha comes first in eight digits: "80FF0000" is half-transparent red. Six digits get full
// alpha, so "FF0000" becomes 0xFFFF0000. A "#" may be there or not, letters may be in either case,
// and text that is empty or not hexadecimal gives the opaque grey 0xFF808080. In "12#34" the "#"
// drops out of the middle, and the short rest 1234 is read as the number 0x001234 with full alpha.
TEST(DesignBoardRules, SwatchColoursReadEightDigitsAsArgb) {
  const struct {
    const char* stored;
    QRgb colour;
  } cases[] = {{"FF000080", 0xFF000080}, {"#FF000080", 0xFF000080}, {"80FF0000", 0x80FF0000},
               {"FF0000", 0xFFFF0000},   {"#ff0000", 0xFFFF0000},   {"xyz", 0xFF808080},
               {"", 0xFF808080},         {"12#34", 0xFF001234}};
  for (const auto& c : cases) {
    // `rgba()` keeps the alpha in the comparison; `rgb()` would report every colour as opaque and
    // hide a wrong first pair of digits.
    EXPECT_EQ(boardSwatchColour(QString::fromLatin1(c.stored)).rgba(), c.colour) << c.stored;
  }
}

// The groups are not exclusive: "exploded close-up" counts as a detail and as an exploded view, so
// it is expected in both lists. "Front" matches neither and lands in the orthographic group.
// Matching ignores case, as "Exploded component" and "exploded close-up" show.
TEST(DesignBoardRules, ReferencesFallIntoTheirGroups) {
  const std::vector<WeaponReferenceInfo> weapon{{"Detail Texture", ""}, {"Exploded component", ""},
                                                {"exploded close-up", ""}, {"Front", ""}};
  const WeaponReferenceGroups groups = weaponReferenceGroups(weapon);
  EXPECT_EQ(sheetReferenceTypes(groups.detail), (QStringList{"Detail Texture", "exploded close-up"}));
  EXPECT_EQ(sheetReferenceTypes(groups.exploded), (QStringList{"Exploded component", "exploded close-up"}));
  EXPECT_EQ(sheetReferenceTypes(groups.orthographic), (QStringList{"Front"}));

  // For wardrobe items a texture and a close-up share one group, and a type that is neither, here
  // "Inside view", goes to the orthographic one.
  const WardrobeReferenceGroups wardrobe =
      wardrobeReferenceGroups({{"Inside view", ""}, {"Fabric texture", ""}, {"Close-up seam", ""}});
  EXPECT_EQ(sheetReferenceTypes(wardrobe.orthographic), (QStringList{"Inside view"}));
  EXPECT_EQ(sheetReferenceTypes(wardrobe.closeUp), (QStringList{"Fabric texture", "Close-up seam"}));
}

// The last two fields of a component are its materials. The third field of all components is
// gathered before the fourth, so "Denim" from the second component comes after "leather" from the
// fourth. The second "Silk" is dropped, but "Leather" and "leather" both stay because the
// comparison respects case.
TEST(DesignBoardRules, MaterialsAreDistinctAndAccessoriesAreFoundByType) {
  const std::vector<WardrobeComponentInfo> components{{"Robe", "Garment", "Silk", "Silk"},
                                                      {"Belt", "Ornamental Belt", "Leather", "Denim"},
                                                      {"Ring", "Jewelry Set", "", ""},
                                                      {"Boot", "Shoe", "leather", ""}};
  EXPECT_EQ(wardrobeMaterials(components), (QStringList{"Silk", "Leather", "leather", "Denim"}));
  // Empty material fields add no entry, so a component without materials yields an empty list and
  // not a list with an empty string.
  EXPECT_EQ(wardrobeMaterials({{"Ring", "Jewelry Set", "", ""}}), QStringList());
  // "Ornamental Belt" and "Jewelry Set" are recognised although the telling word is just part of
  // the type. "Garment" and "Shoe" are not accessories.
  QStringList accessories;
  for (const auto& component : wardrobeAccessories(components)) accessories << component.name;
  EXPECT_EQ(accessories, (QStringList{"Belt", "Ring"}));
}

// Adds helpers that read a board as a user would, by card title and note, and one that stores a
// reference row.
class DesignBoardTest : public DesignSheetTest {
 protected:
  QStringList cardTitles(const QString& body) {
    QStringList out;
    auto* shownBody = find(body);
    // A missing body gives a one-entry list naming it, so a failed comparison prints which body
    // was absent instead of crashing on a null pointer.
    if (shownBody == nullptr) return {QStringLiteral("<no ") + body + QStringLiteral(">")};
    for (BoardCard* card : shownBody->findChildren<BoardCard*>()) out << card->title();
    return out;
  }
  // Has three outcomes: the note's text, an empty string when the card has no note, and "<no
  // card>" when no card bears the title. It searches the whole window and takes the first match,
  // which works because `show()` leaves one view standing at a time.
  QString noteOf(const QString& title) {
    for (BoardCard* card : window.findChildren<BoardCard*>()) {
      if (card->title() != title) continue;
      auto* note = card->findChild<QLabel*>(QStringLiteral("board-empty-note"));
      return note == nullptr ? QString() : note->text();
    }
    return QStringLiteral("<no card>");
  }
  // The owner column follows from the table's prefix, and both names go in through `arg` because
  // SQL placeholders can bind values but not names. The row id is the owner plus the priority
  // ("w1" and 1 give "w11"), so references of one owner need different priorities.
  void reference(const QString& table, const QString& owner, const QString& type, const QString& path, int priority) {
    seed(QStringLiteral("INSERT INTO %1 (id, %2, reference_type, file_path, priority) VALUES (?, ?, ?, ?, ?)")
             .arg(table, table.startsWith(QLatin1String("weapon")) ? QStringLiteral("weapon_id")
                                                                   : QStringLiteral("wardrobe_id")),
         {owner + QString::number(priority), owner, type, path, priority});
  }
};

// The board changes form at 1000 pixels. At 999 the section makes no difference and the compact
// board is shown; from 1000 on, "Variants" and "References" get bodies of their own and "Details"
// gets the full desktop board. The header's star has a separate limit at 500.
TEST_F(DesignBoardTest, TheWidthChoosesTheArrangementAndTheHeaderItsStar) {
  weaponRow(QStringLiteral("w1"), QStringLiteral("Fang"));
  const QStringList compact{"Technical View", "Specification", "Components", "Dimensions",
                            "Energy / Core",  "Variants",      "References"};
  const struct {
    const char* section;
    int width;
    const char* body;
    QStringList cards;
  } cases[] = {
      {"Variants", 999, "weapon-compact", compact},
      {"References", 999, "weapon-compact", compact},
      {"Variants", 1000, "weapon-section-variants", {"Variants"}},
      {"References", 1000, "weapon-section-references", {"Orthographic Views", "Exploded View", "Detail Panels"}},
      {"Details", 1000, "weapon-desktop",
       {"Technical View", "Concept", "Orthographic Views", "Exploded View", "Detail Panels", "Material & Texture",
        "Color Palette", "Components", "Dimensions & Construction", "Function / Combat Mode", "Technical Notes",
        "Variants"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + " at " + std::to_string(c.width));
    show(new WeaponWorkspaceScreen(*container, QStringLiteral("w1"), QString::fromLatin1(c.section)), {c.width, 800});
    // The body has to be waited for, and the assertion stops the test here because the lines below
    // use the found widget without checking it.
    ASSERT_TRUE(waitUntil([&] { return find(QString::fromLatin1(c.body)) != nullptr; }));
    QStringList cards = cardTitles(QString::fromLatin1(c.body));
    // A technical view drawn as an `AssetThumbnailCard` is not among the titles that `cardTitles`
    // collects. Its title is put in front by hand, so this proves that the picture is present, not
    // where it stands.
    if (!find(QString::fromLatin1(c.body))->findChildren<AssetThumbnailCard*>().isEmpty()) {
      cards.prepend(QStringLiteral("Technical View"));
    }
    EXPECT_EQ(cards, c.cards);
  }

  // "w1" is a weapon, so the wardrobe screen finds no item of that id. That does not matter here,
  // because the header is there right after `show()`, without waiting for data.
  for (const auto& [width, star] : {std::pair{499, false}, {500, true}, {1200, true}}) {
    show(new WardrobeWorkspaceScreen(*container, QStringLiteral("w1"), QStringLiteral("Details")), {width, 600});
    auto* header = find<BoardHeader>(QStringLiteral("board-header"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->showsFavorite(), star) << width;
  }
}

// Beside the tall technical view stand the concept and the three galleries:
// no bare hole next to the picture, the concept card no taller than its
// text, and the last gallery ending where the picture's card ends.
TEST_F(DesignBoardTest, TheCardsBesideTheTechnicalViewEndWithIt) {
  weaponRow(QStringLiteral("w1"), QStringLiteral("Fang"));
  show(new WeaponWorkspaceScreen(*container, QStringLiteral("w1"), QStringLiteral("Details")), {1280, 800});
  ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("weapon-desktop")) != nullptr; }));
  // The body being there does not mean that its layout has run. The pending events are worked off
  // first, so that the positions read below are final.
  drainEvents();
  auto* board = find(QStringLiteral("weapon-desktop"));
  auto* picture = board->findChild<AssetThumbnailCard*>();
  ASSERT_NE(picture, nullptr);
  // Every area is mapped to the board's coordinates. Cards may sit in different nested parents,
  // and their own positions would not share an origin.
  QMap<QString, QRect> areas;
  for (BoardCard* card : board->findChildren<BoardCard*>()) {
    areas.insert(card->title(), QRect(card->mapTo(board, QPoint(0, 0)), card->size()));
  }
  const QRect pictureArea(picture->mapTo(board, QPoint(0, 0)), picture->size());
  EXPECT_GT(pictureArea.height(), 300);
  const QRect conceptArea = areas.value(QStringLiteral("Concept"));
  EXPECT_EQ(conceptArea.top(), pictureArea.top());
  EXPECT_LT(conceptArea.height(), 120) << "the concept card is as tall as its text";
  // Each of these cards ends left of the picture and starts above its lower edge, so none of them
  // has slipped below it.
  for (const char* beside : {"Concept", "Orthographic Views", "Exploded View", "Detail Panels"}) {
    EXPECT_LT(areas.value(QLatin1String(beside)).right(), pictureArea.left()) << beside;
    EXPECT_LT(areas.value(QLatin1String(beside)).top(), pictureArea.bottom()) << beside;
  }
  // Exact equality is meant: the last gallery takes up the remaining height and ends on the same
  // pixel row as the picture.
  EXPECT_EQ(areas.value(QStringLiteral("Detail Panels")).bottom(), pictureArea.bottom());
  // The next row of cards begins below the picture, so nothing from it reaches into the space
  // beside it.
  EXPECT_GT(areas.value(QStringLiteral("Material & Texture")).top(), pictureArea.bottom());
}

TEST_F(DesignBoardTest, EmptyCardsSayWhatIsMissingAndAbsentValuesShowADash) {
  weaponRow(QStringLiteral("w1"), QStringLiteral("Fang"));
  show(new WeaponWorkspaceScreen(*container, QStringLiteral("w1"), QStringLiteral("Details")), {1200, 900});
  ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("weapon-desktop")) != nullptr; }));
  // With no reference stored at all the orthographic gallery gives its general note. The text
  // naming the missing views appears further down, once some other reference exists.
  EXPECT_EQ(noteOf(QStringLiteral("Orthographic Views")), QStringLiteral("Belum ada referensi tersimpan."));
  EXPECT_EQ(noteOf(QStringLiteral("Exploded View")), QStringLiteral("Belum ada exploded reference yang ditautkan."));
  EXPECT_EQ(noteOf(QStringLiteral("Color Palette")), QStringLiteral("Belum ada warna tersimpan."));
  EXPECT_EQ(noteOf(QStringLiteral("Dimensions & Construction")), QStringLiteral("Belum ada pengukuran tersimpan."));

  // With only a detail reference the orthographic gallery says which views are missing.
  reference(QStringLiteral("weapon_references"), QStringLiteral("w1"), QStringLiteral("Detail Texture"), {}, 1);
  // The row was written with plain SQL, past the provider, so the provider is told to read again.
  // Without this the board would keep the note from the first load.
  container->invalidate(weaponWorkspaceDetailsProvider(QStringLiteral("w1")));
  ASSERT_TRUE(waitUntil([&] {
    return noteOf(QStringLiteral("Orthographic Views")) ==
           QStringLiteral("Belum ada tampak front, side, back, atau 3/4 yang ditautkan.");
  })) << noteOf(QStringLiteral("Orthographic Views")).toStdString();

  // An item that is not there: the fallbacks.
  show(new WardrobeWorkspaceScreen(*container, QStringLiteral("none"), QStringLiteral("Details")), {1200, 900});
  ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("wardrobe-desktop")) != nullptr; }));
  // Without an item, title and subtitle fall back to fixed words instead of staying blank.
  EXPECT_EQ(find<QLabel>(QStringLiteral("board-header-title"))->text(), QStringLiteral("Wardrobe"));
  EXPECT_EQ(find<QLabel>(QStringLiteral("board-header-subtitle"))->text(), QStringLiteral("Wardrobe Detail"));
  EXPECT_EQ(find<QLabel>(QStringLiteral("wardrobe-notes"))->text(),
            QStringLiteral("Belum ada dimensi atau catatan konstruksi tersimpan."));
  QStringList values;
  for (QLabel* value : find(QStringLiteral("wardrobe-specification-card"))->findChildren<QLabel*>("board-row-value")) {
    values << value->text();
  }
  // Checks the number of rows as well as their text: five values, each a dash.
  EXPECT_EQ(values, QStringList(5, sheetDash()));
  EXPECT_EQ(noteOf(QStringLiteral("Accessories")), QStringLiteral("Belum ada aksesori tersimpan."));
  EXPECT_EQ(noteOf(QStringLiteral("Close Up Detail")), QStringLiteral("Belum ada referensi close-up yang ditautkan."));
}

// The same outside file is used twice, once by a relative path that climbs out of the package and
// once by its absolute path. The first is refused and the second is shown.
TEST_F(DesignBoardTest, ReferenceTilesOpenOnlyFilesInsideThePackageOrAtAnAbsolutePath) {
  const QString root = package->root();
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  QDir(root).mkpath(QStringLiteral("assets/ref"));
  ASSERT_TRUE(picture.save(root + QStringLiteral("/assets/ref/front.png")));
  // This file really exists one folder above the package. The refusal of "../outside.png" below
  // therefore comes from the path and not from a missing file.
  ASSERT_TRUE(picture.save(root + QStringLiteral("/../outside.png")));
  const QString absolute = QDir::cleanPath(root + QStringLiteral("/../outside.png"));
  // An empty path and an unusable one have different texts: the first says that no file is linked
  // yet, the second that the file was not found. A tile that shows its picture has no status text.
  const struct {
    const char* path;
    bool shown;
    const char* status;
  } cases[] = {
      {"assets/ref/front.png", true, ""},
      {"../outside.png", false, "File tidak ditemukan"},
      {"../../etc/x.png", false, "File tidak ditemukan"},
      {"assets/ref/gone.png", false, "File tidak ditemukan"},
      {"", false, "File belum ditautkan"},
  };
  for (const auto& c : cases) {
    BoardReferenceTile tile(QStringLiteral("Front"), QString::fromLatin1(c.path), root);
    EXPECT_EQ(tile.shownFile().has_value(), c.shown) << c.path;
    EXPECT_EQ(tile.statusText(), QString::fromLatin1(c.status)) << c.path;
  }
  BoardReferenceTile outside(QStringLiteral("Front"), absolute, root);
  EXPECT_EQ(outside.shownFile(), absolute) << "an absolute path is shown as it is";
  // Without a project root a relative path has nothing to start from, so even the existing
  // front.png is not shown.
  BoardReferenceTile noProject(QStringLiteral("Front"), QStringLiteral("assets/ref/front.png"), QString());
  EXPECT_FALSE(noProject.shownFile().has_value());

  // A long type: two lines, the second cut.
  BoardReferenceTile wordy(QStringLiteral("Front view with the scabbard removed and the pearl lit from below"), {}, root);
  // The tile puts the line break and the ellipsis into the label's text itself, which is why one
  // newline and a last character U+2026 can be checked without measuring anything.
  const QString caption = wordy.findChild<QLabel*>(QStringLiteral("board-reference-type"))->text();
  EXPECT_EQ(caption.count(QLatin1Char('\n')), 1) << caption.toStdString();
  EXPECT_TRUE(caption.endsWith(QChar(0x2026))) << caption.toStdString();
}

TEST_F(DesignBoardTest, OnlyTheDefaultVariantCarriesTheStar) {
  // The card is built on its own, without a window or parent, so the test owns it and the pointer
  // must delete it.
  std::unique_ptr<BoardCard> card(
      wardrobeVariantsCard({{QStringLiteral("Day"), false}, {QStringLiteral("Night"), true}, {QString(), false}}));
  QStringList chips;
  for (QWidget* chip : card->findChildren<QWidget*>(QStringLiteral("board-chip"))) {
    // The star is recognised by the chip's icon child and noted as "*" behind the name. A variant
    // without a name is shown as the dash.
    chips << chip->accessibleName() + (chip->findChild<QWidget*>(QStringLiteral("board-chip-icon")) ? "*" : "");
  }
  EXPECT_EQ(chips, (QStringList{"Day", "Night*", sheetDash()}));
}

}  // namespace
}  // namespace zelk::testing
