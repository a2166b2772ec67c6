// The weapon and wardrobe design sheets: what a core edit writes and how
// the views follow it, and which keys and slots each sheet draws.
#include "design_sheet_fixture.h"
#include "features/inspector/application/inspector_providers.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "features/poster/presentation/poster_stack.h"
#include "features/production_assets/presentation/design_board_parts.h"
#include "features/wardrobe/presentation/wardrobe_poster.h"
#include "features/wardrobe/presentation/wardrobe_workspace_screen.h"
#include "features/weapon/presentation/weapon_poster.h"
#include "features/weapon/presentation/weapon_workspace_screen.h"
#include "features/workspace_contract/application/explorer_list_providers.h"

#include <QTest>

#include <set>

namespace zelk::testing {
namespace {

// Drives the two sheets through their text widgets and checks each result where it ends up. The
// core tests seed a project database, mount a workspace screen, commit text into one widget, then
// read the row back through SQL and poll the widget until it follows. A widget has to show its
// loaded value before the first commit, so the tests wait for that after mounting. The key tests
// use no database: they build the posters directly, with callbacks that record what is committed,
// and compare the recorded keys with lists written out by hand.
class DesignSheetCoreTest : public DesignSheetTest {
 protected:
  // The sheet's stack lives in the canvas's graphics proxy, not below the window.
  PosterText* core(const QString& name) {
    auto* sheet = find<DesignSheet>(QString());
    // Null while no sheet is mounted or the text is not drawn yet, so the waits test the pointer
    // before they read a value. The text is looked up anew on each call, and no pointer is kept
    // across a refresh.
    return sheet == nullptr ? nullptr : sheet->stack()->findChild<PosterText*>(DesignSheet::coreName(name));
  }
  QString stored(const QString& columns, const QString& table = QStringLiteral("weapons")) {
    // Columns and table go into the statement as they are, so a caller can pass an expression such
    // as quote(length_mm). There is no WHERE clause: the comparisons hold because a test keeps a
    // single row in the table it reads. Several columns come back joined by a bar.
    return shell(QStringLiteral("SELECT %1 FROM %2;").arg(columns, table)).trimmed();
  }
  QString headerTitle() {
    auto* title = find<QLabel>(QStringLiteral("board-header-title"));
    // Empty until the board header exists, which lets a wait poll it from the moment the screen is
    // mounted.
    return title == nullptr ? QString() : title->text();
  }
};

// Runs a table of edits in order against one weapon row, so each case starts from what the one
// before it left stored. For an edit it checks the column, the widget's value, the notice and the
// asset's time.
TEST_F(DesignSheetCoreTest, CoreEditsAreTrimmedCheckedAndWrittenAndTheSheetShowsWhatWasStored) {
  weaponRow(QStringLiteral("w1"), QStringLiteral("Fang"));
  show(new WeaponWorkspaceScreen(*container, QStringLiteral("w1"), QStringLiteral("Sheet")));
  // The seeded length appearing shows that the load has finished; before that there may be no
  // widget to commit into.
  ASSERT_TRUE(waitUntil([&] { return core(QStringLiteral("length")) && core(QStringLiteral("length"))->value() == "900 mm"; }));

  // For a length the first number in the text counts, a comma is read as the decimal point, and
  // both unit and sign are dropped: "about 12,5 cm" is stored as 12.5. The order of the cases
  // matters. "abc" follows a cleared length, so its NULL is the value kept, not one written; "812"
  // then puts a number back so that the blank after it has something to clear. The refused name
  // leaves the seeded 'Fang'.
  const struct {
    const char* field;
    const char* typed;
    const char* column;
    const char* stored;  // quoted as the shell quotes it
    const char* shown;
    const char* notice;
  } cases[] = {
      {"length", "about 12,5 cm", "length_mm", "12.5", "12.5 mm", ""},
      {"length", "1,200 mm", "length_mm", "1.2", "1.2 mm", ""},
      {"length", "-40", "length_mm", "40.0", "40 mm", ""},
      {"length", "approx. 700", "length_mm", "700.0", "700 mm", ""},
      {"length", "700.25", "length_mm", "700.25", "700.25 mm", ""},
      {"length", "", "length_mm", "NULL", "", ""},
      {"length", "abc", "length_mm", "NULL", "", "Length must be a number in mm."},
      {"length", "812", "length_mm", "812.0", "812 mm", ""},
      {"length", "   ", "length_mm", "NULL", "", ""},
      {"type", "  Glaive ", "weapon_type", "'Glaive'", "Glaive", ""},
      {"type", "", "weapon_type", "''", "", ""},
      {"concept", "", "description", "''", "", ""},
      {"name", " ", "name", "'Fang'", "Fang", "A name is required."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " <- \"" + c.typed + "\"");
    const QString before = stored(QStringLiteral("quote(updated_at)"), QStringLiteral("assets"));
    // The asset's time is compared in whole seconds, so the clock moves one full second. With a
    // smaller step an accepted edit could leave the same time and look refused.
    clock.advanceMicroseconds(1'000'000);
    commit(core(QString::fromLatin1(c.field)), QString::fromUtf8(c.typed));
    // The shell's quote() keeps NULL and '' apart, which plain output would both print as nothing.
    // It also shows outer spaces that stored() would otherwise trim away.
    EXPECT_EQ(stored(QStringLiteral("quote(%1)").arg(QLatin1String(c.column))), QString::fromUtf8(c.stored));
    // The value is polled because the widget follows the stored row through a refresh, while the
    // column is read directly after the commit.
    EXPECT_TRUE(waitUntil([&] { return core(QString::fromLatin1(c.field))->value() == QString::fromUtf8(c.shown); }))
        << core(QString::fromLatin1(c.field))->value().toStdString();
    EXPECT_EQ(notice(), QString::fromUtf8(c.notice));
    // The comparison below works both ways. With an empty notice, as for "812", the two times must
    // differ; with a notice, as for "abc", they must be equal.
    const QString after = stored(QStringLiteral("quote(updated_at)"), QStringLiteral("assets"));
    // A refused edit writes nothing, the asset's time included.
    EXPECT_EQ(after == before, *c.notice != '\0') << after.toStdString();
    // Clears the notice, or the message from "abc" would still be there when "812" expects none.
    NoticeHost::of(&window)->show(QString());
  }
  // The table ends with all three values cleared. A cleared length is NULL, while a cleared type
  // or concept is empty text, hence 1|0|0.
  EXPECT_EQ(stored(QStringLiteral("length_mm IS NULL, weapon_type IS NULL, description IS NULL")),
            QStringLiteral("1|0|0"));
}

// The name is stored in both weapons and assets. The inspector and explorer providers are each
// read once before the edit, so the reads after it show that a result already handed out is
// renewed, not merely fetched for the first time.
TEST_F(DesignSheetCoreTest, ARenameReachesBothRowsAndEveryViewOfTheWeapon) {
  weaponRow(QStringLiteral("w1"), QStringLiteral("Fang"));
  show(new WeaponWorkspaceScreen(*container, QStringLiteral("w1"), QStringLiteral("Sheet")));
  ASSERT_TRUE(waitUntil([&] { return core(QStringLiteral("name")) && core(QStringLiteral("name"))->value() == "Fang"; }));
  // The other views have read the old name already.
  EXPECT_EQ(blockingWait(container->future(weaponInspectorProvider(QStringLiteral("w1"))))->name, QStringLiteral("Fang"));
  // The project holds one weapon, so it is the entry at index 0.
  EXPECT_EQ(blockingWait(container->future(weaponExplorerProvider(projectId()))).at(0).name, QStringLiteral("Fang"));

  commit(core(QStringLiteral("name")), QStringLiteral("  Glass Fang "));
  EXPECT_EQ(stored(QStringLiteral("name")), QStringLiteral("Glass Fang"));
  // The clock is not advanced between the commit and this read, so the stored time can be compared
  // exactly. The bar after the name would also expose a trailing space left from the typed text.
  EXPECT_EQ(stored(QStringLiteral("name, updated_at"), QStringLiteral("assets")),
            QStringLiteral("Glass Fang|%1").arg(clock.now().secondsSinceEpoch()));
  EXPECT_TRUE(waitUntil([&] { return core(QStringLiteral("name"))->value() == "Glass Fang"; }));
  EXPECT_EQ(blockingWait(container->future(weaponInspectorProvider(QStringLiteral("w1"))))->name,
            QStringLiteral("Glass Fang"));
  EXPECT_EQ(blockingWait(container->future(weaponExplorerProvider(projectId()))).at(0).name,
            QStringLiteral("Glass Fang"));

  // Opens the same weapon on its board instead of its sheet, where the name is read from the
  // header label.
  show(new WeaponWorkspaceScreen(*container, QStringLiteral("w1"), QStringLiteral("Details")));
  EXPECT_TRUE(waitUntil([&] { return headerTitle() == QStringLiteral("Glass Fang"); })) << headerTitle().toStdString();
}

// Makes the write itself fail, unlike the refusals above, which are decided from the typed text.
// It then follows the typed name from the widget to the session.
TEST_F(DesignSheetCoreTest, AMissingRowIsReportedAndRefreshesAllTheSame) {
  weaponRow(QStringLiteral("w1"), QStringLiteral("Fang"));
  show(new WeaponWorkspaceScreen(*container, QStringLiteral("w1"), QStringLiteral("Sheet")));
  ASSERT_TRUE(waitUntil([&] { return core(QStringLiteral("name")) && core(QStringLiteral("name"))->value() == "Fang"; }));
  // The row goes behind the sheet's back: the write fails, and the refresh
  // that follows it reads the weapon as gone; the typed name stays on the
  // sheet, marked as not saved.
  seed(QStringLiteral("DELETE FROM weapons;"));
  commit(core(QStringLiteral("name")), QStringLiteral("Ghost"));
  EXPECT_EQ(notice(), QStringLiteral("Weapon update failed: Unknown weapon: w1"));
  // value() follows the stored data and turns empty once the weapon is gone, while shownText()
  // still gives the typed name. The two have to be checked separately.
  EXPECT_TRUE(waitUntil([&] { return core(QStringLiteral("name"))->value().isEmpty(); }));
  EXPECT_TRUE(core(QStringLiteral("name"))->isUnsaved());
  // Letter case is ignored, so the check does not depend on how the sheet capitalises a name.
  EXPECT_EQ(core(QStringLiteral("name"))->shownText().compare(QStringLiteral("Ghost"), Qt::CaseInsensitive), 0);
  // The asset row was not deleted, yet it keeps the old name: the failed rename did not change one
  // table without the other.
  EXPECT_EQ(stored(QStringLiteral("name"), QStringLiteral("assets")), QStringLiteral("Fang"));
  // The sheet goes while it shows the refused name: the session holds it
  // (a close would try to store it again, and fail for the missing row).
  delete shown;
  // The fixture's pointer would dangle after the delete if it were left set.
  shown = nullptr;
  // The key is made of a prefix, the asset's id and the core text's name, so edits to different
  // assets or texts are held apart.
  const std::optional<QString> held = session->takeHeldEdit(QStringLiteral("poster-core/w1/name"));
  ASSERT_TRUE(held.has_value());
  EXPECT_EQ(held->compare(QStringLiteral("Ghost"), Qt::CaseInsensitive), 0);
}

// Goes from an accepted edit to a cleared one, a refused one and one for an id that has no row.
// The time checks depend on this order, because each expects the time of the last accepted edit.
TEST_F(DesignSheetCoreTest, AWardrobeEditWritesOnlyItsValueAndTheAssetTime) {
  wardrobeRow(QStringLiteral("d1"), QStringLiteral("Ember Coat"));
  show(new WardrobeWorkspaceScreen(*container, QStringLiteral("d1"), QStringLiteral("Sheet")));
  ASSERT_TRUE(waitUntil([&] { return core(QStringLiteral("category")) && core(QStringLiteral("category"))->value() == "Coat"; }));

  commit(core(QStringLiteral("category")), QStringLiteral(" Outerwear "));
  // Reads the neighbouring columns too: the seeded name, style and description must come through a
  // change of category untouched.
  EXPECT_EQ(stored(QStringLiteral("name, category, style, description"), QStringLiteral("wardrobes")),
            QStringLiteral("Ember Coat|Outerwear|Court|Old concept"));
  EXPECT_EQ(stored(QStringLiteral("name, updated_at"), QStringLiteral("assets")),
            QStringLiteral("Ember Coat|%1").arg(clock.now().secondsSinceEpoch()));
  EXPECT_TRUE(waitUntil([&] { return core(QStringLiteral("category"))->value() == "Outerwear"; }));

  // Cleared, the style is empty text and the sheet shows its hint.
  commit(core(QStringLiteral("style")), QString());
  EXPECT_EQ(stored(QStringLiteral("quote(style)"), QStringLiteral("wardrobes")), QStringLiteral("''"));
  EXPECT_TRUE(waitUntil([&] { return core(QStringLiteral("style"))->showsHint(); }));
  EXPECT_EQ(core(QStringLiteral("style"))->shownText(), QStringLiteral("\u2014"));

  clock.advanceMicroseconds(5'000'000);
  commit(core(QStringLiteral("name")), QStringLiteral("   "));
  EXPECT_EQ(notice(), QStringLiteral("A name is required."));
  // The clock moved five seconds after the last accepted edit, so the stored time must still be
  // five seconds behind it. Had the blank name been written, it would equal the current time.
  EXPECT_EQ(stored(QStringLiteral("updated_at"), QStringLiteral("assets")),
            QString::number(clock.now().secondsSinceEpoch() - 5)) << "nothing written";

  // No wardrobe has this id, but the sheet still draws its texts. The wait therefore asks only for
  // the widget, as no stored value will arrive to wait for.
  show(new WardrobeWorkspaceScreen(*container, QStringLiteral("d-missing"), QStringLiteral("Sheet")));
  ASSERT_TRUE(waitUntil([&] { return core(QStringLiteral("category")) != nullptr; }));
  commit(core(QStringLiteral("category")), QStringLiteral("Hat"));
  EXPECT_EQ(notice(), QStringLiteral("Wardrobe update failed: Unknown wardrobe: d-missing"));
  // The sheet goes with the refused value shown: the session holds it.
  delete shown;
  shown = nullptr;
  // Comparing the optional itself covers both failures: nothing held, or another text held. Letter
  // case counts here.
  EXPECT_EQ(session->takeHeldEdit(QStringLiteral("poster-core/d-missing/category")), QStringLiteral("Hat"));
}

// The keys a sheet's texts show and commit, its slots, and its core texts.
struct SheetDrawnKeys {
  std::set<QString> fields;
  // Not read from the widgets: the caller passes in what its field callback has recorded.
  std::set<QString> committed;
  std::set<QString> slots;
  std::set<QString> cores;
};

// Builds keys for the numbers 1 to last. Without parts the filled pattern is the key; with parts
// only the dotted forms are made, not the bare one. "palette.%1" with 6 and {label, hex} gives 12
// keys, from palette.1.label to palette.6.hex.
std::set<QString> sheetKeysNumbered(const QString& pattern, int last, std::initializer_list<const char*> parts = {}) {
  std::set<QString> out;
  for (int n = 1; n <= last; ++n) {
    if (parts.size() == 0) out.insert(pattern.arg(n));
    for (const char* part : parts) out.insert(pattern.arg(n) + QLatin1Char('.') + QLatin1String(part));
  }
  return out;
}

std::set<QString> sheetKeysJoined(std::initializer_list<std::set<QString>> sets) {
  std::set<QString> out;
  // A key listed in two sets collapses into one, which the size checks in the test below would
  // reveal.
  for (const auto& set : sets) out.insert(set.begin(), set.end());
  return out;
}

// Draws the sheet with an empty document, commits "x" to every document
// text and collects what it drew and what the commits carried.
SheetDrawnKeys sheetDrawnKeys(DesignSheet& sheet, const std::set<QString>& committedKeys) {
  // Commits nothing itself. commitEverySheetField has to run first, or the committed set copied
  // here is still empty.
  SheetDrawnKeys keys{{}, committedKeys, {}, {}};
  for (PosterImageSlot* slot : sheet.stack()->findChildren<PosterImageSlot*>()) keys.slots.insert(slot->slotId());
  for (PosterText* text : sheet.stack()->findChildren<PosterText*>()) {
    const QString name = text->objectName();
    if (name.startsWith(QLatin1String("poster-text-"))) {
      // Both prefixes are 12 characters long, so the same cut leaves the bare key in either
      // branch. Texts with another name are left out.
      keys.fields.insert(name.mid(12));
    } else if (name.startsWith(QLatin1String("poster-core-"))) {
      keys.cores.insert(name.mid(12));
    }
  }
  return keys;
}

void commitEverySheetField(DesignSheet& sheet) {
  for (PosterText* text : sheet.stack()->findChildren<PosterText*>()) {
    // "x" differs from each default label, so texts that show a default report a change too; a
    // default committed unchanged would report nothing.
    if (text->objectName().startsWith(QLatin1String("poster-text-"))) commitText(text, QStringLiteral("x"));
  }
}

// With an empty document: palette labels and mode titles show their
// defaults as values, every other text its hint.
QStringList sheetTextsOffDefault(DesignSheet& sheet, const std::map<QString, QString>& defaults) {
  QStringList wrong;
  for (PosterText* text : sheet.stack()->findChildren<PosterText*>()) {
    // Core texts are cut the same way: "poster-core-name" becomes "name", which has no default and
    // so must show its hint.
    const QString key = text->objectName().mid(12);
    const auto fallback = defaults.find(key);
    const bool right = fallback == defaults.end() ? text->showsHint()
                                                  : !text->showsHint() && text->value() == fallback->second;
    if (!right) wrong << text->objectName() + QStringLiteral(" shows ") + text->shownText();
  }
  return wrong;
}

// Compares whole sets, so a key that is missing fails as much as one too many. Adding or removing
// a text or slot on a sheet means changing the lists here.
TEST(DesignSheetKeys, EachSheetDrawsExactlyItsSlotsAndDocumentKeys) {
  const std::set<QString> weaponFields = sheetKeysJoined({
      {"brand", "brand.subtitle", "subtitle", "affiliation", "class", "tagline", "keywords", "symbol.name",
       "symbol.tagline", "symbol.quote", "hero.title", "hero.subtitle", "header.tagline", "dimensions.notes",
       "mode.inactive.title", "mode.inactive.notes", "mode.active.title", "mode.active.notes", "mode.caption",
       "technical.notes", "technical.quote", "banner.title", "banner.tagline", "side.tagline", "footer.left",
       "footer.right"},
      sheetKeysNumbered(QStringLiteral("exploded.%1"), 8, {"name", "note"}),
      sheetKeysNumbered(QStringLiteral("detail.%1"), 8, {"name", "note"}),
      sheetKeysNumbered(QStringLiteral("material.%1"), 5, {"name", "note"}),
      sheetKeysNumbered(QStringLiteral("palette.%1"), 6, {"label", "hex"}),
  });
  const std::set<QString> weaponSlots = sheetKeysJoined({
      {"emblem", "symbol", "symbol.art", "hero", "ortho.front", "ortho.side", "ortho.back", "ortho.three-quarter",
       "exploded", "dimensions", "mode.inactive", "mode.active", "banner"},
      sheetKeysNumbered(QStringLiteral("detail.%1"), 8),
      sheetKeysNumbered(QStringLiteral("material.%1"), 5),
  });
  // Where a numbered item has a single text, the suffix is part of the pattern:
  // "component.%1.name" with 8 gives eight keys without needing parts.
  const std::set<QString> wardrobeFields = sheetKeysJoined({
      {"brand", "element", "colorTone", "usage", "version", "emblem.tagline", "header.tagline", "main.caption",
       "main.tags", "palette.caption", "dimensions.notes", "layering.notes", "footer.left", "footer.center",
       "footer.right"},
      sheetKeysNumbered(QStringLiteral("component.%1.name"), 8),
      sheetKeysNumbered(QStringLiteral("material.%1"), 6, {"name", "note"}),
      sheetKeysNumbered(QStringLiteral("palette.%1"), 6, {"label", "hex"}),
      sheetKeysNumbered(QStringLiteral("accessory.%1"), 6, {"name", "note"}),
      sheetKeysNumbered(QStringLiteral("dimension.%1.label"), 3),
      sheetKeysNumbered(QStringLiteral("closeup.%1.label"), 10),
  });
  const std::set<QString> wardrobeSlots = sheetKeysJoined({
      {"emblem", "garment.front", "garment.side", "garment.back", "garment.inside", "main"},
      sheetKeysNumbered(QStringLiteral("component.%1"), 8),
      sheetKeysNumbered(QStringLiteral("material.%1"), 6),
      sheetKeysNumbered(QStringLiteral("accessory.%1"), 6),
      sheetKeysNumbered(QStringLiteral("dimension.%1"), 3),
      sheetKeysNumbered(QStringLiteral("closeup.%1"), 10),
  });
  // Guards the lists themselves against a key written twice: 26 single keys, then 8 and 8 items
  // with two texts, 5 with two and 6 with two, 80 in all.
  ASSERT_EQ(weaponFields.size(), 26U + 16 + 16 + 10 + 12);
  ASSERT_EQ(weaponSlots.size(), 26U);
  ASSERT_EQ(wardrobeSlots.size(), 39U);

  std::set<QString> committed;
  std::set<QString> picked;
  // A list, not a set, so that a core text saved twice or out of turn fails the comparison.
  QStringList cores;
  const auto field = [&committed](const QString& key, const QString&) { committed.insert(key); };
  const auto pick = [&picked](const QString& slot) { picked.insert(slot); };

  std::map<QString, QString> weaponDefaults{{"mode.inactive.title", "INACTIVE MODE"}, {"mode.active.title", "ACTIVE MODE"}};
  std::map<QString, QString> wardrobeDefaults;
  for (int n = 1; n <= 6; ++n) {
    // Keys count from 1 and the default lists from 0, hence n - 1.
    weaponDefaults[QStringLiteral("palette.%1.label").arg(n)] = WeaponPoster::paletteDefaults()[n - 1];
    wardrobeDefaults[QStringLiteral("palette.%1.label").arg(n)] = WardrobePoster::paletteDefaults()[n - 1];
  }
  {
    // A sheet's core texts ask their save where their typing is journaled
    // before they save; only saves are counted.
    WeaponPoster sheet({}, {.core =
                                [&cores](WeaponPosterField f, const QString&) {
                                  if (!PosterText::committing().asksForJournal()) cores << WeaponPoster::coreKey(f);
                                },
                            .field = field, .pick = pick, .clear = {}});
    EXPECT_EQ(sheet.stack()->designSize(), QSizeF(1672, 941));
    // children() counts direct children only, so texts nested inside a placed element do not add
    // to the number.
    EXPECT_EQ(sheet.stack()->children().size(), 18) << "placed elements";
    // Has to come before the commits, while the texts are still as the empty document left them.
    EXPECT_EQ(sheetTextsOffDefault(sheet, weaponDefaults), QStringList());
    commitEverySheetField(sheet);
    const SheetDrawnKeys keys = sheetDrawnKeys(sheet, committed);
    EXPECT_EQ(keys.fields, weaponFields);
    EXPECT_EQ(keys.committed, weaponFields) << "the palette labels and mode titles commit when changed";
    EXPECT_EQ(keys.slots, weaponSlots);
    EXPECT_EQ(keys.cores, (std::set<QString>{"name", "type", "concept", "length"}));
    for (const char* core : {"name", "type", "concept", "length"}) {
      // Even the length takes "x" here: the poster passes the text on, and the check for a number
      // is not part of it.
      commitText(sheet.stack()->findChild<PosterText*>(DesignSheet::coreName(QString::fromLatin1(core))), QStringLiteral("x"));
    }
    EXPECT_EQ(cores, (QStringList{"name", "type", "concept", "length"}));
  }
  // Both sheets share these containers through the callbacks; keys left from the weapon sheet
  // would spoil the wardrobe's comparison.
  committed.clear();
  cores.clear();
  {
    WardrobePoster sheet({}, {.core =
                                  [&cores](WardrobePosterField f, const QString&) {
                                    if (!PosterText::committing().asksForJournal()) cores << WardrobePoster::coreKey(f);
                                  },
                              .field = field, .pick = pick, .clear = {}});
    EXPECT_EQ(sheet.stack()->designSize(), QSizeF(1536, 1024));
    EXPECT_EQ(sheet.stack()->children().size(), 16) << "placed elements";
    EXPECT_EQ(sheetTextsOffDefault(sheet, wardrobeDefaults), QStringList());
    commitEverySheetField(sheet);
    const SheetDrawnKeys keys = sheetDrawnKeys(sheet, committed);
    EXPECT_EQ(keys.fields, wardrobeFields);
    EXPECT_EQ(keys.committed, wardrobeFields);
    EXPECT_EQ(keys.slots, wardrobeSlots);
    EXPECT_EQ(keys.cores, (std::set<QString>{"name", "category", "style", "concept"}));
  }
}

// A default is compared after trimming and against the sheet's own list. "LIGHT" in palette 5 is
// therefore a change on the weapon sheet, whose default there is "HIGHLIGHT", but not on the
// wardrobe sheet. Clearing a default is a change as well and is written as empty text.
TEST(DesignSheetKeys, ADefaultCommittedUnchangedStaysADefault) {
  QStringList writes;
  const auto field = [&writes](const QString& key, const QString& text) { writes << key + '=' + text; };
  WeaponPoster weapon({}, {.core = {}, .field = field, .pick = {}, .clear = {}});
  WardrobePoster wardrobe({}, {.core = {}, .field = field, .pick = {}, .clear = {}});
  const auto text = [](DesignSheet& sheet, const char* key) {
    return sheet.stack()->findChild<PosterText*>(DesignSheet::textName(QString::fromLatin1(key)));
  };
  const struct {
    DesignSheet* sheet;
    const char* key;
    const char* typed;
    // Empty means that no write is expected. An expected write of empty text still has its key, as
    // in "palette.1.label=".
    const char* written;
  } cases[] = {
      {&weapon, "palette.5.label", "HIGHLIGHT ", ""},
      {&weapon, "mode.active.title", "ACTIVE MODE ", ""},
      {&weapon, "palette.5.label", "LIGHT", "palette.5.label=LIGHT"},
      {&wardrobe, "palette.5.label", " LIGHT", ""},
      {&wardrobe, "palette.5.label", "HIGHLIGHT", "palette.5.label=HIGHLIGHT"},
      {&wardrobe, "palette.1.label", "", "palette.1.label="},
  };
  for (const auto& c : cases) {
    writes.clear();
    commitText(text(*c.sheet, c.key), QString::fromLatin1(c.typed));
    EXPECT_EQ(writes, *c.written == '\0' ? QStringList() : QStringList{QString::fromLatin1(c.written)})
        << c.key << " <- " << c.typed;
  }
  // "LIGHT" was committed above, yet the default is back: the callback only records, so the
  // document behind the sheet has stayed empty.
  EXPECT_EQ(text(weapon, "palette.5.label")->value(), QStringLiteral("HIGHLIGHT"));
  EXPECT_EQ(text(wardrobe, "palette.5.label")->value(), QStringLiteral("LIGHT"));
}

}  // namespace
}  // namespace zelk::testing
