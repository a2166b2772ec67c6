// The five design sheets as drawn: their panels, the keys their blocks
// write, their palettes, and what an empty document shows.
#include "features/poster/presentation/blueprint_poster.h"
#include "features/poster/presentation/poster_panel.h"
#include "features/poster/presentation/poster_stack.h"
#include "features/poster/presentation/poster_swatch.h"
#include "features/poster/presentation/poster_text.h"
#include "features/production_assets/presentation/production_blueprints.h"
#include "features/production_assets/presentation/production_poster_view.h"
#include "sheets_fixture.h"

namespace zelk::testing {
namespace {

// A blueprint is turned into a real poster view at 1536 by 1024, and the widgets under its stack
// are inspected by type and object name. One test compares the drawn panels with corners written
// out by hand and with the blueprint itself, then looks for fields, slots and swatches. The other
// relies on the document of asset "a1" being empty, so that hints and default palette names are
// all there is to see. Both run through a table with one row for each of the five sheets.
class ProductionSheetsTest : public SheetsTest {
 protected:
  ProductionPosterView* sheet(const PosterBlueprint& blueprint, const QString& name) {
    return show(new ProductionPosterView(*container, QStringLiteral("a1"), name, blueprint,
                                         QStringLiteral("sheet")),
                {1536, 1024});
  }
};

// The blueprint is held as a function, so a row names it and the test calls it when its turn
// comes.
struct SheetCase {
  const char* kind;
  const PosterBlueprint& (*blueprint)();
  int panels;
  QRect firstPanel;
  QRect lastPanel;
  QStringList keys;  // fields and slots the drawn sheet must carry
  int swatches;
};

TEST_F(ProductionSheetsTest, EachSheetDrawsItsPanelsAndTheKeysItsBlocksDerive) {
  // QRect built from two points includes the second one: (14, 14) to (405, 243) is 392 wide and
  // 230 high.
  const std::vector<SheetCase> cases = {
      {"creature", creatureBlueprint, 10, QRect(QPoint(14, 14), QPoint(405, 243)),
       QRect(QPoint(912, 652), QPoint(1521, 1009)),
       {"poster-slot-turnaround.1", "poster-slot-turnaround.4", "poster-text-anatomy.1.caption",
        "poster-text-anatomy.6.caption", "poster-scale-temper.1-1", "poster-scale-temper.3-7",
        "poster-text-fact.diet", "poster-text-ability.6.caption", "poster-slot-variant.3"},
       6},
      {"environment", environmentBlueprint, 10, QRect(QPoint(14, 14), QPoint(657, 127)),
       QRect(QPoint(14, 958), QPoint(1521, 1009)),
       {"poster-chip-mood.1", "poster-chip-mood.8", "poster-text-footer", "poster-text-zone.4.caption",
        "poster-text-weather.1.caption", "poster-slot-prop.6", "poster-text-fact.era"},
       6},
      {"armor", armorBlueprint, 9, QRect(QPoint(14, 14), QPoint(879, 139)), QRect(QPoint(864, 836), QPoint(1521, 1009)),
       {"poster-slot-layer.5", "poster-slot-wear.6", "poster-text-notes", "poster-text-fact.class"},
       6},
      {"accessory", accessoryBlueprint, 8, QRect(QPoint(14, 14), QPoint(989, 131)),
       QRect(QPoint(14, 790), QPoint(1521, 1009)),
       {"poster-slot-worn.1", "poster-text-symbolism", "poster-slot-variant.4", "poster-text-fact.meaning"},
       4},
      {"prop", propBlueprint, 8, QRect(QPoint(14, 14), QPoint(573, 139)), QRect(QPoint(646, 782), QPoint(1521, 1009)),
       {"poster-text-owner.1.date", "poster-text-owner.1.name", "poster-text-owner.5.date",
        "poster-text-owner.5.name", "poster-text-usage.5.caption", "poster-text-appearance.3.caption",
        "poster-slot-condition.4"},
       0},
  };
  for (const SheetCase& c : cases) {
    SCOPED_TRACE(c.kind);
    ProductionPosterView* view = sheet(c.blueprint(), QStringLiteral("Asset"));
    PosterStack* stack = view->poster()->stack();
    std::vector<QRect> panels;
    // Children are listed in the order in which they were added to the stack, so a panel's index
    // here must match its index in the blueprint. Widgets that are not panels are passed over.
    for (QObject* child : stack->children()) {
      if (auto* panel = qobject_cast<PosterPanel*>(child)) panels.push_back(panel->geometry());
    }
    // This has to stop the test on failure, because `front` and `back` need a filled vector and
    // the loop below uses the same index on the blueprint.
    ASSERT_EQ(static_cast<int>(panels.size()), c.panels);
    EXPECT_EQ(panels.front(), c.firstPanel);
    EXPECT_EQ(panels.back(), c.lastPanel);
    for (std::size_t n = 0; n < panels.size(); ++n) {
      // The corners in the table check the blueprint's ends independently; this covers every panel
      // in between, but against the blueprint's own numbers.
      EXPECT_EQ(QRectF(panels[n]), c.blueprint().panels[n].rect) << "panel " << n + 1;
    }
    // The names are a sample, often the ends of a numbered run: turnaround.1 and turnaround.4
    // stand for the slots between them as well.
    for (const QString& key : c.keys) EXPECT_NE(stack->findChild<QWidget*>(key), nullptr) << key.toStdString();
    // The search goes through all levels below the stack, so swatches inside panels are counted.
    // The prop sheet must have none.
    EXPECT_EQ(static_cast<int>(stack->findChildren<PosterSwatch*>().size()), c.swatches);
  }
}

TEST_F(ProductionSheetsTest, AnEmptyDocumentShowsEveryHintAndDefaultUnderTheNameInCapitals) {
  // The hints are a selection that must occur somewhere on the sheet, whereas the palette is the
  // complete list in drawing order.
  const struct {
    const PosterBlueprint& (*blueprint)();
    QStringList hints;
    QStringList palette;
  } cases[] = {
      {creatureBlueprint, {"Title or alias"}, {"BASE", "SECONDARY", "ACCENT", "MARKING", "EYE", "OTHER"}},
      {environmentBlueprint,
       {"Location dossier", "One line on what this place means to the story."},
       {"BASE", "SECONDARY", "ACCENT", "TRIM", "NATURAL", "DETAIL"}},
      {armorBlueprint,
       {"Protection system", "Design, function, construction and usage notes."},
       {"BASE", "SECONDARY", "ACCENT", "TRIM", "METAL", "DETAIL"}},
      {accessoryBlueprint,
       {"Travel talisman", "What it means, who gave it, why it is worn."},
       {"BASE", "SECONDARY", "ACCENT", "DETAIL"}},
      {propBlueprint, {"Story object", "Where it came from, what it does, what it costs."}, {}},
  };
  for (const auto& c : cases) {
    ProductionPosterView* view = sheet(c.blueprint(), QStringLiteral("Ember Wyrm"));
    SCOPED_TRACE(c.hints.front().toStdString());
    PosterStack* stack = view->poster()->stack();
    auto* title = stack->findChild<PosterLabel*>(QStringLiteral("poster-title"));
    ASSERT_NE(title, nullptr);
    // The view is given "Ember Wyrm"; the capitals are made by the sheet.
    EXPECT_EQ(title->text(), QStringLiteral("EMBER WYRM"));
    QStringList hints;
    for (PosterText* field : stack->findChildren<PosterText*>()) {
      // Only texts named with this prefix must be empty and carry a hint; any other text on the
      // poster is passed over.
      if (field->objectName().startsWith(QStringLiteral("poster-text-"))) {
        EXPECT_TRUE(field->value().isEmpty()) << field->objectName().toStdString();
        EXPECT_FALSE(field->hint().isEmpty()) << field->objectName().toStdString();
        hints << field->hint();
      }
    }
    for (const QString& hint : c.hints) EXPECT_TRUE(hints.contains(hint)) << hint.toStdString();
    QStringList palette;
    for (PosterSwatch* swatch : stack->findChildren<PosterSwatch*>()) palette << swatch->labelText()->value();
    // Nothing is stored for the swatches, so these are their default labels. For the prop sheet
    // both lists are empty.
    EXPECT_EQ(palette, c.palette);
  }
}

}  // namespace
}  // namespace zelk::testing
