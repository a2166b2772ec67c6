// The inspector's texts, which sections each kind shows, and how the column
// fits content of any height without cutting it off.
#include "core/state/provider_container.h"
#include "database/project/tables/assets.h"
#include "database/project/tables/character_identity_profiles.h"
#include "database/project/tables/characters.h"
#include "features/character/domain/character_model.h"
#include "features/character/presentation/character_inspector.h"
#include "features/inspector/domain/inspector_format.h"
#include "features/inspector/presentation/inspector_fit.h"
#include "features/inspector/presentation/inspector_widgets.h"
#include "features/inspector/presentation/inspectors/inspector_contents.h"
#include "features/inspector/presentation/reference_inspector_panel.h"
#include "support/async/blocking_wait.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace zelk {
namespace {

// Checks the inspector from its text up to its geometry: how single values are written, which
// sections and rows a given content produces, and how the column is scaled or stretched to the
// pane. Content is built by the function for each kind, often from a null pointer to stand for
// data that is not there, and handed to a panel that is asked what it would show. The last tests
// show a real panel at a fixed size and read its scale, so they need pending events handled first.
TEST(InspectorFormat, NumbersAndDatesReadAsTheInspectorWritesThem) {
  const DateTime march7 = DateTime::localFromFields(2025, 3, 7, 23, 59);
  const struct {
    QString shown;
    QString expected;
  } cases[] = {
      {weaponLengthText(850.0), "850.0 mm"},
      {weaponLengthText(1234.5), "1234.5 mm"},
      {weaponLengthText(0.0), "0.0 mm"},
      {weaponLengthText(std::nullopt), "—"},
      {characterHeightLabel(180.0), "180 cm"},
      {characterHeightLabel(180.5), "180.5 cm"},
      {characterHeightLabel(std::nullopt), ""},
      {inspectorDateLabel(march7), "2025-03-07"},
      // A UTC value keeps its own day; nothing converts it.
      {inspectorDateLabel(DateTime::utcFromFields(2025, 3, 7, 23, 59)), "2025-03-07"},
      {inspectorDateLabel(std::nullopt), ""},
  };
  for (const auto& [shown, expected] : cases) EXPECT_EQ(shown, expected);
}

// The modified time is 86400000000 microseconds, one day, after the created one, which gives
// 2025-03-08 below. Starting at nine in the morning keeps a clock change of an hour from altering
// the date.
db::Asset assetRow(const QString& type, const QString& description) {
  const DateTime created = DateTime::localFromFields(2025, 3, 7, 9);
  return db::Asset(QStringLiteral("a1"), QStringLiteral("p1"), QStringLiteral("Salt Guild"), description, type,
                   QStringLiteral("1.0.0"), std::nullopt, false, created, created.addMicroseconds(86400000000LL),
                   std::nullopt);
}

// The panel lives just for this call; the captions are returned as their own list of strings.
QStringList captions(const ReferenceInspectorContent& content) {
  return ReferenceInspectorPanel(content).sectionCaptions();
}

TEST(InspectorSections, EachKindShowsOnlyTheSectionsItHasDataFor) {
  const db::Asset faction = assetRow(QStringLiteral("faction"), QStringLiteral("Traders of the coast"));
  // Spaces alone count as no notes, so this row must not bring up the notes section.
  const db::Asset undescribed = assetRow(QStringLiteral("prop"), QStringLiteral("   "));
  const WardrobeInspectorData wardrobe{"Cloak", "Outerwear", "", "Wool", "", "", {}, 0};
  // The seven flags are the locks, with the first one closed; the text at the end supplies the
  // quick notes.
  const CharacterIdentityProfile profile{QStringLiteral("c1"), true, false, false, false, false, false, false,
                                         QStringLiteral("Scar over the left eye")};
  CharacterModel character;
  character.assetId = QStringLiteral("c1");
  character.projectId = QStringLiteral("p1");
  character.displayName = QStringLiteral("Ilse");
  character.alias = QStringLiteral("Scout");
  character.age = 31;
  character.heightCm = 180.5;
  CharacterInspectorDetails details;
  details.tags = {QStringLiteral("hero")};
  details.versionLabels = {QStringLiteral("Before the war")};
  const QString all = "PROPERTIES|TAGS|QUICK NOTES|CONTINUITY LOCKS|LINKED ASSETS|VERSION HISTORY";
  // The content is filled by position: properties, tags, notes, prompt, locks, counts, versions. A
  // section appears when something in it can be shown, so blank values and a count of "—" give no
  // caption at all, whereas a character without a profile still has its open locks and a count of
  // "0".
  const struct {
    const char* kind;
    ReferenceInspectorContent content;
    QString sections;
  } cases[] = {
      {"asset row", assetRowInspectorContent(&faction, AssetType::faction, false), "PROPERTIES|QUICK NOTES"},
      {"asset row without its row", assetRowInspectorContent(nullptr, AssetType::scene, false), "PROPERTIES"},
      {"item with blank notes", itemInspectorContent(&undescribed), "PROPERTIES"},
      {"item loading", itemInspectorContent(nullptr), "PROPERTIES"},
      {"wardrobe without variants", wardrobeInspectorContent(&wardrobe), "PROPERTIES|LINKED ASSETS"},
      {"character without profile or details", characterInspectorContent(nullptr, nullptr, nullptr, {}),
       "PROPERTIES|CONTINUITY LOCKS|LINKED ASSETS"},
      {"character with everything", characterInspectorContent(&character, nullptr, &profile, details), all},
      {"only a blank property", ReferenceInspectorContent{{{"Name", "  "}}, {}, " ", " ", {}, {{"X", "—", "x"}}, {}},
       ""},
      {"a prompt", ReferenceInspectorContent{{}, {}, {}, "A misty harbour", {}, {}, {}}, "AI PROMPT (MAIN)"},
  };
  // The captions are joined so that their order is compared along with their presence.
  for (const auto& [kind, content, sections] : cases) {
    EXPECT_EQ(captions(content).join('|'), sections) << kind;
  }
}

TEST(InspectorSections, RowsKeepTheirOrderAndHideOnlyWhatIsMissing) {
  const db::Asset creature = assetRow(QStringLiteral("creature"), {});
  ReferenceInspectorPanel row(assetRowInspectorContent(&creature, AssetType::creature, false));
  QStringList shown;
  for (const InspectorProperty& property : row.visibleProperties()) shown << property.label + '=' + property.value;
  EXPECT_EQ(shown.join(", "), "Name=Salt Guild, Type=Creature, Version=1.0.0, Created=2025-03-07, Modified=2025-03-08");

  // With no row yet, the type is still known from the argument, so two properties remain: the type
  // and a status of "Loading".
  ReferenceInspectorPanel loading(assetRowInspectorContent(nullptr, AssetType::powerSystem, true));
  // Stops the test here if the size is wrong, because the lines below index into the list.
  ASSERT_EQ(loading.visibleProperties().size(), 2u);
  EXPECT_EQ(loading.visibleProperties()[0].value, "Power System");
  EXPECT_EQ(loading.visibleProperties()[1].value, "Loading");

  // " x " is shown as it is; a count of "—" is hidden, "0" is not.
  ReferenceInspectorPanel padded(
      ReferenceInspectorContent{{{"A", " x "}, {"B", " "}}, {}, {}, {}, {}, {{"R", "0", "r"}, {"V", "—", "v"}}, {}});
  ASSERT_EQ(padded.visibleProperties().size(), 1u);
  EXPECT_EQ(padded.visibleProperties()[0].value, " x ");
  ASSERT_EQ(padded.visibleCounts().size(), 1u);
  EXPECT_EQ(padded.visibleCounts()[0].label, "R");

  // A character without profile: seven open locks, no notes, "References" 0.
  const ReferenceInspectorContent character = characterInspectorContent(nullptr, nullptr, nullptr, {});
  ASSERT_EQ(character.locks.size(), 7u);
  for (const InspectorLockState& lock : character.locks) EXPECT_FALSE(lock.locked) << lock.label.toStdString();
  EXPECT_EQ(character.properties[0].value, "Unknown asset");
  EXPECT_EQ(character.counts[0].count, "0");

  // Without a weapon, each of the six values is the dash. These come straight from the function,
  // before a panel hides anything.
  const std::vector<InspectorProperty> unknownWeapon = weaponInspectorProperties(nullptr);
  ASSERT_EQ(unknownWeapon.size(), 6u);
  for (const InspectorProperty& property : unknownWeapon) EXPECT_EQ(property.value, "—");
  // Here the weapon is known and just its material is empty, which is kept apart from the dash for
  // an unknown weapon.
  const WeaponInspectorData noMaterial{"Fang", "Sword", "", "850.0 mm", "", "", "—"};
  EXPECT_EQ(weaponInspectorProperties(&noMaterial)[1].value, "") << "an empty material stays empty";
}

// Thirty properties plus tags and versions need far more than the 300 pixels of the shrinking
// case.
ReferenceInspectorContent tallContent() {
  ReferenceInspectorContent content;
  for (int index = 0; index < 30; ++index) content.properties.push_back({QString("Row %1").arg(index), "value"});
  content.tags = {"one", "two", "three"};
  content.versions = {"v3", "v2", "v1"};
  return content;
}

TEST(InspectorFit, TallContentIsScaledToTheColumnAndShortContentFillsIt) {
  // One case for each direction: too much content for 300 pixels, and a single row in 900.
  const struct {
    int height;
    ReferenceInspectorContent content;
    bool shrinks;
  } cases[] = {{300, tallContent(), true}, {900, {{{"Name", "Ilse"}}, {}, {}, {}, {}, {}, {}}, false}};
  for (const auto& [height, content, shrinks] : cases) {
    ReferenceInspectorPanel panel(content);
    panel.resize(280, height);
    panel.show();
    testing::drainEvents();
    // Asked for explicitly after the events are handled, so that the scale read next belongs to
    // the final size.
    panel.fit()->relayout();
    const double scale = panel.fit()->scaleFactor();
    QWidget* column = panel.fit()->child();
    if (shrinks) {
      // The column keeps its full natural height and is drawn smaller, so its height times the
      // scale is what has to fit.
      ASSERT_LT(scale, 1.0);
      // Every row is drawn inside the column: nothing is cut off at the foot.
      EXPECT_LE(column->height() * scale, height + 1.0);
      // Together with the check above, the drawn height must lie between 298 and 301 for a pane of
      // 300; the slack allows for rounding.
      EXPECT_GT(column->height() * scale, height - 2.0) << "scaled to fill the height, not further";
      // The column is still laid out at the pane's width, even though it is drawn smaller.
      EXPECT_EQ(column->width(), 280);
    } else {
      // Short content is not enlarged: the scale stays at 1 and the column itself grows to the
      // pane's height.
      EXPECT_EQ(scale, 1.0);
      EXPECT_EQ(column->height(), height) << "stretched to the pane's height";
    }
  }
}

TEST(InspectorFit, TheLinkedAssetGridHasFourTilesToARowOfTheColumn) {
  const QSizeF tile = InspectorAssetGrid::tileSize(256);
  // Four tiles of 60.25 take 241 of the 256, which leaves 15, or 5 for each of the three gaps
  // between them.
  EXPECT_DOUBLE_EQ(tile.width(), 60.25);
  // The tile is a little taller than wide: 60.25 divided by 0.92 is about 65.49, hence a tolerance
  // instead of an exact match.
  EXPECT_NEAR(tile.height(), 65.49, 0.01);
}

}  // namespace
}  // namespace zelk
