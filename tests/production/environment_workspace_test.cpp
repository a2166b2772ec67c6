// The environment workspace and its inspector over seeded rows: how values
// are written, the five cards, the sheet's title while the record loads and
// the inspector following committed changes.
#include "features/environment/domain/environment_model.h"
#include "features/environment/domain/environment_text.h"
#include "features/environment/presentation/environment_inspector.h"
#include "features/environment/presentation/environment_workspace_screen.h"
#include "features/inspector/presentation/inspector_fit.h"
#include "features/inspector/presentation/inspector_widgets.h"
#include "features/poster/presentation/blueprint_poster.h"
#include "features/poster/presentation/poster_stack.h"
#include "features/poster/presentation/poster_text.h"
#include "features/production_assets/presentation/production_poster_view.h"
#include "features/relations/application/relation_command.h"
#include "features/relations/application/relation_repository.h"
#include "project_store/commands/command_bus.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "sheets_fixture.h"

#include <QRegularExpression>

namespace zelk::testing {
namespace {

// Seeds rows by SQL, shows the workspace screen or the inspector on the fixture's container and
// compares what they display. Both helpers flatten widgets into "label=value" lists, so one
// comparison covers labels, values and their order. Records arrive after a widget is shown, so the
// tests poll with waitUntil before they compare. The last two tests change things under a live
// widget: one shows the screen while the project is closed and then opens it, the other commits a
// command and waits for the inspector to follow.
class EnvironmentWorkspaceTest : public SheetsTest {
 protected:
  // "<label>=<value>" of every row of the card.
  static QStringList card(QWidget* screen, const char* name) {
    QStringList out;
    QWidget* box = screen->findChild<QWidget*>(QString::fromLatin1(name));
    // A missing card gives a marker instead of an empty list, so a failure tells it apart from a
    // card without rows.
    if (box == nullptr) return {QStringLiteral("<no card>")};
    // The capital letter after the prefix matters: the value label inside a row is named
    // "environment-row-value" and must not count as a row itself.
    for (QWidget* row : box->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^environment-row-[A-Z]")))) {
      // The prefix "environment-row-" is 16 characters long, so "environment-row-Type" leaves
      // "Type".
      out << row->objectName().mid(16) + QLatin1Char('=') + text(row, QStringLiteral("environment-row-value"));
    }
    return out;
  }
  static QStringList inspectorRows(EnvironmentInspector* inspector) {
    QStringList out;
    // No panel yet reads as an empty list, which lets waitUntil call this from the first moment
    // the inspector is shown.
    if (inspector->panel() == nullptr) return out;
    for (const InspectorProperty& property : inspector->panel()->visibleProperties()) {
      out << property.label + QLatin1Char('=') + property.value;
    }
    return out;
  }
};

TEST(EnvironmentText, ValuesAreWrittenAsTheScreensShowThem) {
  // The odd cases fix the rules: a space goes in before the H of "goldenHour" but not before "É",
  // and an underscore stays. environmentOrDash turns blank text into a dash yet keeps the spaces
  // around "dock", while environmentTypeLabel trims them. Only lower-case "custom" or a blank type
  // becomes "Environment"; "Custom" is kept.
  const struct {
    QString (*write)(const QString&);
    const char* in;
    const char* out;
  } texts[] = {
      {environmentHumanize, "goldenHour", "Golden Hour"}, {environmentHumanize, "heavy rain", "Heavy Rain"},
      {environmentHumanize, "light_fog", "Light_fog"},    {environmentHumanize, "", "—"},
      {environmentHumanize, "nightÉclipse", "NightÉclipse"},
      {environmentOrDash, "   ", "—"},                    {environmentOrDash, " dock ", " dock "},
      {environmentTypeLabel, "custom", "Environment"},    {environmentTypeLabel, "  ", "Environment"},
      {environmentTypeLabel, " forest ", "Forest"},       {environmentTypeLabel, "Custom", "Custom"},
  };
  // Both sides are decoded as UTF-8 because the table holds "É" and the long dash.
  for (const auto& t : texts) EXPECT_EQ(t.write(QString::fromUtf8(t.in)), QString::fromUtf8(t.out)) << t.in;
  // Whole numbers keep one decimal, so 1 reads "1.0", while fractions are written without padding.
  const std::pair<double, const char*> decimals[] = {{0, "0.0"}, {0.75, "0.75"}, {1, "1.0"}, {12.5, "12.5"},
                                                     {0.35, "0.35"}};
  for (const auto& [value, out] : decimals) EXPECT_EQ(environmentDecimal(value), QString::fromLatin1(out));
}

TEST_F(EnvironmentWorkspaceTest, TheCardsAndTheInspectorShowTheStoredEnvironment) {
  environment("e1", "Old Harbour", "custom", "   ", "", "Smells of tar.");
  environment("e2", "Pine Ridge", "forest", "North", "Cold woods.", "");
  // A blank key light must read as a dash, but a stored fog density of 0 is a real value and must
  // read "0.0". The second environment has no lighting row at all, and there the fog is a dash
  // too.
  seed("INSERT INTO environment_lighting_profiles (id, environment_id, name, time_preset, key_light, fog_density) "
       "VALUES ('l1', 'e1', 'Main', 'goldenHour', '  ', 0)");
  seed("INSERT INTO environment_weather_profiles (id, environment_id, name, weather_preset, intensity, visibility) "
       "VALUES ('w1', 'e1', 'Main', 'light_fog', 0.75, 1)");
  // The latest state, created at 300, is inserted between the other two, so "Burnt" can't be
  // picked merely for being first or last in insertion order.
  seed("INSERT INTO environment_continuity_states (id, environment_id, name, created_at) VALUES "
       "('c1', 'e1', 'Dry', 100), ('c3', 'e1', 'Burnt', 300), ('c2', 'e1', 'Flooded', 200)");
  // Zones are inserted against their sort_order, so the chips read "Trailhead", "Clearing" only if
  // they are ordered and not listed as inserted.
  seed("INSERT INTO environment_zones (id, environment_id, name, sort_order) VALUES "
       "('z2', 'e2', 'Clearing', 2), ('z1', 'e2', 'Trailhead', 1)");

  auto* harbour = show(new EnvironmentWorkspaceScreen(*container, QStringLiteral("e1"), QStringLiteral("Details")));
  // The title is the sign that the record has arrived. The card checks below have no wait of their
  // own and rely on this one.
  ASSERT_TRUE(waitUntil([&] { return text(harbour, QStringLiteral("environment-header-title")) == "Old Harbour"; }));
  // The header shows the stored type as it is, whereas the inspector further down writes the same
  // "custom" as "Environment".
  EXPECT_EQ(text(harbour, QStringLiteral("environment-header-subtitle")), QStringLiteral("custom"));
  EXPECT_EQ(card(harbour, "environment-info-card"),
            (QStringList{"Type=custom", "Location=—", "Architecture=—", "Terrain=—", "Notes=Smells of tar."}));
  EXPECT_EQ(card(harbour, "environment-lighting-card"), (QStringList{"Time=Golden Hour", "Key=—", "Fog=0.0"}));
  EXPECT_EQ(card(harbour, "environment-weather-card"),
            (QStringList{"Condition=Light_fog", "Intensity=0.75", "Visibility=1.0"}));
  EXPECT_EQ(card(harbour, "environment-continuity-card"), QStringList{"Current State=Burnt"});
  const auto chips = [](QWidget* screen) {
    QStringList names;
    for (QWidget* chip : screen->findChildren<QWidget*>(QStringLiteral("environment-zone-chip"))) {
      names << chip->accessibleName();
    }
    return names;
  };
  // The empty state is a chip with the same object name, so an environment without zones yields
  // one entry and not an empty list.
  EXPECT_EQ(chips(harbour), QStringList{"No zones yet"});

  auto* ridge = show(new EnvironmentWorkspaceScreen(*container, QStringLiteral("e2"), QStringLiteral("Details")));
  // The wait is on the zones because they are seeded for this environment; its dashes would look
  // the same before anything had loaded.
  ASSERT_TRUE(waitUntil([&] { return chips(ridge) == QStringList({"Trailhead", "Clearing"}); }));
  EXPECT_EQ(card(ridge, "environment-lighting-card"), (QStringList{"Time=—", "Key=—", "Fog=—"}));
  EXPECT_EQ(card(ridge, "environment-continuity-card"), QStringList{"Current State=—"});

  auto* unknown = show(new EnvironmentWorkspaceScreen(*container, QStringLiteral("gone"), QStringLiteral("Details")));
  // No record will ever arrive for this id, so there is nothing to wait for. The screen then shows
  // the id as its title and dashes in the card.
  drainEvents();
  EXPECT_EQ(text(unknown, QStringLiteral("environment-header-title")), QStringLiteral("gone"));
  EXPECT_EQ(text(unknown, QStringLiteral("environment-header-subtitle")), QStringLiteral("Environment"));
  EXPECT_EQ(card(unknown, "environment-info-card"),
            (QStringList{"Type=—", "Location=—", "Architecture=—", "Terrain=—", "Notes=—"}));

  // Unlike the card, the inspector drops a blank location instead of writing a dash, so "e1" has
  // two rows and "e2" three. An id without a record stays at "Status=Loading".
  const struct {
    const char* id;
    QStringList rows;
    const char* notes;
  } inspectors[] = {
      {"e1", {"Name=Old Harbour", "Type=Environment"}, "Smells of tar."},
      {"e2", {"Name=Pine Ridge", "Type=Forest", "Location=North"}, "Cold woods."},
      {"gone", {"Status=Loading"}, ""},
  };
  for (const auto& c : inspectors) {
    SCOPED_TRACE(c.id);
    auto* inspector = show(new EnvironmentInspector(*container, QString::fromLatin1(c.id)), {320, 700});
    ASSERT_TRUE(waitUntil([&] { return inspectorRows(inspector) == c.rows; })) << inspectorRows(inspector).join(", ").toStdString();
    EXPECT_EQ(environmentInspectorContent(nullptr).properties, (std::vector<InspectorProperty>{{"Status", "Loading"}}));
    // The first character of the expected notes is the terminator when they are empty, and then
    // the section caption must be absent as well.
    EXPECT_EQ(inspector->panel()->sectionCaptions().contains(QStringLiteral("QUICK NOTES")), *c.notes != 0);
  }
  EnvironmentModel both{"e3", projectId(), "Bay", "", "Calm water.", "", "", "", "Tide at dawn."};
  EXPECT_EQ(environmentInspectorContent(&both).notes, QStringLiteral("Calm water.\n\nTide at dawn."));
  // The blank line between them is drawn as one.
  ReferenceInspectorPanel panel(environmentInspectorContent(&both));
  auto* notes = panel.fit()->child()->findChild<ClampedText*>(QStringLiteral("inspector-notes"));
  ASSERT_NE(notes, nullptr);
  // At a width of 400 each paragraph fits on one line, so the two paragraphs and their separator
  // make exactly three entries.
  EXPECT_EQ(notes->linesAt(400), (QStringList{"Calm water.", "", "Tide at dawn."}));
  // A description of spaces counts as none, so the separator has to go along with it.
  both.description = QStringLiteral("  ");
  EXPECT_EQ(environmentInspectorContent(&both).notes, QStringLiteral("Tide at dawn.")) << "no leading blank line";
}

TEST_F(EnvironmentWorkspaceTest, TheSheetTitleFillsInWhenTheRecordArrives) {
  environment("e1", "Old Harbour");
  // The row must be seeded before this, because seeding goes through the open session's database.
  // Closing first means the screen starts with no record to read.
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  auto* screen = show(new EnvironmentWorkspaceScreen(*container, QStringLiteral("e1"), QStringLiteral("Sheet")));
  // The poster and its label are looked up on every call, so the check still holds if loading the
  // record replaces them. A missing label gives "<no title>", which keeps it distinct from an
  // empty title.
  const auto title = [screen]() -> QString {
    auto* sheet = screen->findChild<ProductionPosterView*>(QStringLiteral("environment-sheet-poster"));
    auto* label = sheet ? sheet->poster()->stack()->findChild<PosterLabel*>(QStringLiteral("poster-title")) : nullptr;
    return label ? label->text() : QStringLiteral("<no title>");
  };
  // The label already exists but is empty: neither the id nor a placeholder stands in for the
  // name.
  EXPECT_EQ(title(), QString());
  // The fixture's session must point at the reopened project. The screen is left as it is and has
  // to pick up the record without being rebuilt by the test.
  session = open(projectId());
  ASSERT_TRUE(waitUntil([&] { return title() == QStringLiteral("OLD HARBOUR"); })) << title().toStdString();
}

TEST_F(EnvironmentWorkspaceTest, TheInspectorReadsAgainAfterACommittedChange) {
  environment("e1", "Old Harbour", "forest");
  asset("c1", "Ilse", "character");
  auto* inspector = show(new EnvironmentInspector(*container, QStringLiteral("e1")), {320, 700});
  // value(0) gives an empty string for an empty list, so polling is harmless before the first row
  // exists.
  ASSERT_TRUE(waitUntil([&] { return inspectorRows(inspector).value(0) == QStringLiteral("Name=Old Harbour"); }));
  // This update is written straight to the table and not through the command bus, so the committed
  // command below is what should make the inspector read again.
  seed("UPDATE environments SET name = 'New Harbour' WHERE asset_id = 'e1'");
  // The command only relates the character to the environment and never touches the name. Seeing
  // the new name therefore shows that the inspector reread its record after the commit.
  auto command = RelationCommand::create(QStringLiteral("relation.create:c1:1"), projectId(),
                                         std::make_shared<RelationRepositoryImpl>(database()), QStringLiteral("c1"),
                                         QStringLiteral("e1"), AssetRelationType::uses);
  blockingWait(session->mutationRuntime().bus().execute(command));
  ASSERT_TRUE(waitUntil([&] { return inspectorRows(inspector).value(0) == QStringLiteral("Name=New Harbour"); }));
}

}  // namespace
}  // namespace zelk::testing
