// The creature workspace over seeded rows: its states, its header and the
// card each section shows.
#include "design_system/zelk_icon_view.h"
#include "features/assets/presentation/asset_sheet.h"
#include "features/creatures/application/creature_workspace_providers.h"
#include "features/creatures/presentation/creature_workspace_screen.h"
#include "sheets_fixture.h"

#include <QRegularExpression>

namespace zelk::testing {
namespace {

// Seeds creature rows, opens the workspace on one section and compares the header, card, rows and
// messages on screen with what those rows should give. The open helper returns once the progress
// indicator is gone, so the tests read a settled screen, whether it loaded or failed. The first
// test runs a table of creatures and sections over one set of rows; the second covers an unknown
// id and a read that fails.
class CreatureWorkspaceTest : public SheetsTest {
 protected:
  CreatureWorkspaceScreen* open(const QString& id, const QString& section) {
    auto* screen = show(new CreatureWorkspaceScreen(*container, id, section));
    // EXPECT is used because ASSERT needs a function that returns void.
    EXPECT_TRUE(waitUntil([screen] { return screen->findChild<QWidget*>("production-progress") == nullptr; }));
    drainEvents();
    return screen;
  }
  // The values are raw SQL for the five columns after the id, in the order listed. Both arguments
  // are put in with a single arg call, so a percent sign in them is not taken for a placeholder.
  void profile(const QString& id, const QString& values) {
    seed(QStringLiteral("INSERT INTO creature_physical_profiles (creature_id, height_cm, length_cm, weight_kg, "
                        "body_structure, distinguishing_features) VALUES ('%1', %2)")
             .arg(id, values));
  }
  // Each row of the section's card: "<title>|<subtitle>|<value>|<icon>".
  static QStringList rows(QWidget* screen) {
    QStringList out;
    for (QWidget* row : screen->findChildren<QWidget*>(QStringLiteral("production-list-row"))) {
      auto* icon = row->findChild<ZelkIconView*>();
      // The subtitle, value and icon may be missing; each then becomes an empty string, so the
      // four places stay fixed. Glow, which has only a title, gives "Glow|||", and a weight gives
      // "Weight||12.3 kg|".
      out << QStringList{text(row, QStringLiteral("production-list-row-title")),
                         texts(row, QStringLiteral("production-list-row-subtitle")).value(0),
                         texts(row, QStringLiteral("production-list-row-value")).value(0),
                         icon ? icon->iconName() : QString()}
                 .join(QLatin1Char('|'));
    }
    return out;
  }
};

TEST_F(CreatureWorkspaceTest, EachSectionShowsItsCardUnderTheCreaturesHeader) {
  creature("k1", "Moss", "companion", "A shy forest guardian.", "Skittish", "");
  creature("k2", "Grr", "Companion");  // not an exact name: unknown
  creature("k3", "Blank", "");
  // Only the weight is set, so Anatomy shows a single row, with 12.34 shown as 12.3 kg.
  profile("k1", "NULL, NULL, 12.34, '', ''");
  // A profile row with nothing in it must read the same as k3, which has no profile row at all.
  profile("k2", "NULL, NULL, NULL, '', ''");
  // Glow is inserted first but has sort_order 2, so a list in insertion order would fail.
  seed("INSERT INTO creature_abilities (id, creature_id, name, description, sort_order) VALUES "
       "('a2', 'k1', 'Glow', '', 2), ('a1', 'k1', 'Burrow', 'Digs fast', 1)");
  // The default mode gets the check icon and the other one the empty circle.
  seed("INSERT INTO creature_modes (id, creature_id, name, description, default_mode) VALUES "
       "('m1', 'k1', 'Calm', 'Resting', 1), ('m2', 'k1', 'Feral', '', 0)");
  // Only the exact lower-case "companion" earns this icon; k2 with its capital C and k3 with a
  // blank type get the other.
  const QString companion = QStringLiteral("production_pets_outlined");
  const QString other = QStringLiteral("production_cruelty_free_outlined");
  const struct {
    const char* id;
    const char* section;
    QString icon;
    const char* subtitle;
    const char* card;  // null for none
    QStringList rows;
    const char* empty;
  } cases[] = {
      {"k1", "Profile", companion, "Companion  ·  A shy forest guardian.", "profile", {"Behavior|Skittish||"}, nullptr},
      {"k1", "Ecology", companion, "Companion  ·  A shy forest guardian.", "profile", {"Behavior|Skittish||"}, nullptr},
      {"k2", "Profile", other, "Unknown  ·  No creature description yet.", "profile", {},
       "No behavior or origin recorded yet."},
      {"k3", "Details", other, "Unknown  ·  No creature description yet.", nullptr, {}, nullptr},
      {"k1", "Anatomy", companion, "Companion  ·  A shy forest guardian.", "physical", {"Weight||12.3 kg|"}, nullptr},
      {"k2", "Anatomy", other, "Unknown  ·  No creature description yet.", "physical", {},
       "No physical profile recorded yet."},
      {"k3", "Anatomy", other, "Unknown  ·  No creature description yet.", "physical", {},
       "No physical profile recorded yet."},
      {"k1", "Abilities", companion, "Companion  ·  A shy forest guardian.", "abilities",
       {"Burrow|Digs fast||", "Glow|||"}, nullptr},
      {"k1", "Modes", companion, "Companion  ·  A shy forest guardian.", "modes",
       {"Calm|Resting||production_check_circle_outline", "Feral|||production_circle_outlined"}, nullptr},
      {"k3", "Modes", other, "Unknown  ·  No creature description yet.", "modes", {},
       "No alternate form or mode recorded yet."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.section);
    CreatureWorkspaceScreen* screen = open(QString::fromLatin1(c.id), QString::fromUtf8(c.section));
    auto* header = screen->findChild<AssetSheetHeader*>();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->iconName(), c.icon);
    EXPECT_EQ(text(header, QStringLiteral("asset-sheet-header-subtitle")), QString::fromUtf8(c.subtitle));
    // The pattern is anchored and allows no further hyphen, so "production-card-empty-text" is not
    // counted as a card.
    const QList<QWidget*> cards =
        screen->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^production-card-[a-z]+$")));
    if (c.card == nullptr) {
      EXPECT_TRUE(cards.isEmpty());
      continue;
    }
    // Stops the test here when the count is wrong, since front() needs an element.
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards.front()->objectName(), QStringLiteral("production-card-") + QString::fromLatin1(c.card));
    EXPECT_EQ(rows(screen), c.rows);
    // Comparing lists checks both ways: the message appears exactly once when expected and not at
    // all when the card has rows.
    EXPECT_EQ(texts(screen, QStringLiteral("production-card-empty-text")),
              c.empty ? QStringList{QString::fromUtf8(c.empty)} : QStringList{});
  }
}

TEST_F(CreatureWorkspaceTest, AFailedReadAndAnUnknownCreatureSayWhatHappened) {
  creature("k1", "Moss", "animal");
  CreatureWorkspaceScreen* missing = open(QStringLiteral("nobody"), QStringLiteral("Sheet"));
  EXPECT_EQ(text(missing, QStringLiteral("production-centred-text")), QStringLiteral("Creature not found in this project."));
  // The Sheet section was asked for, so the message must stand in place of the sheet's poster.
  EXPECT_EQ(missing->findChild<QWidget*>(QStringLiteral("creature-sheet-poster")), nullptr);

  // The third of the four reads fails, so the whole value fails.
  seed("DROP TABLE creature_abilities");
  // k1 exists, so the message here comes from the dropped table and not from an unknown id.
  CreatureWorkspaceScreen* failed = open(QStringLiteral("k1"), QStringLiteral("Profile"));
  const QString shown = text(failed, QStringLiteral("production-centred-text"));
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Creature could not be loaded: "))) << shown.toStdString();
  // The table's name must not reach the user, yet the check below wants some reason after the
  // prefix.
  EXPECT_FALSE(shown.contains(QStringLiteral("creature_abilities"))) << shown.toStdString();
  EXPECT_GT(shown.size(), QStringLiteral("Creature could not be loaded: ").size());

  CreatureWorkspaceScreen* sheet = open(QStringLiteral("k1"), QStringLiteral("Sheet"));
  EXPECT_NE(sheet->findChild<QWidget*>(QStringLiteral("production-centred-text")), nullptr)
      << "the sheet waits for the same record";
}

}  // namespace
}  // namespace zelk::testing
