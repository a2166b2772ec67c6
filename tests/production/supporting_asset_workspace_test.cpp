// The supporting asset workspace over seeded rows: what each kind and
// section shows, the specification editor's one statement and the edit
// dialog's writes, read back with the sqlite3 shell.
#include "core/errors.h"
#include "features/assets/presentation/asset_sheet.h"
#include "features/production_assets/data/supporting_asset_writes.h"
#include "features/production_assets/domain/supporting_asset_kind.h"
#include "features/production_assets/presentation/production_sheet_parts.h"
#include "features/production_assets/presentation/supporting_asset_workspace_screen.h"
#include "features/workspace_contract/application/explorer_list_providers.h"
#include "sheets_fixture.h"
#include "support/thrown.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace zelk::testing {
namespace {

// The workspace screen is opened over seeded assets, then checked from two sides: the widgets it
// shows and the rows left in the tables. Assets go in before open, because the screen looks its
// asset up by id. Edits then run through editor for the specification fields or edit for the
// dialog, and SQL queries tell what was stored. The fixture owns one screen at a time, so a
// further open destroys the previous screen and leaves pointers into it dangling.
class SupportingWorkspaceTest : public SheetsTest {
 protected:
  // Returns once the progress widget is gone and pending events have run, so callers can look up
  // loaded content at once. A timeout is recorded as a failure, but the screen is still returned.
  SupportingAssetWorkspaceScreen* open(const QString& id, const QString& section) {
    auto* screen = show(new SupportingAssetWorkspaceScreen(*container, id, section));
    EXPECT_TRUE(waitUntil([screen] { return screen->findChild<QWidget*>("production-progress") == nullptr; }));
    drainEvents();
    return screen;
  }
  // quote() keeps NULL apart from text: a missing value reads NULL, an empty string '' and a word
  // 'Steel'. The type comes first and unquoted, then the six columns in the order selected.
  QString profile(const QString& id) {
    return shell(QStringLiteral("SELECT asset_type, quote(protection), quote(material), quote(condition), "
                                "quote(category), quote(significance), quote(purpose) FROM supporting_asset_profiles "
                                "WHERE asset_id = '%1';")
                     .arg(id));
  }
  // Waits until the stored values are in the fields, so that a test types after the filling and
  // not before it. The result is null when the screen has no editor, hence the callers' own check.
  SupportingSpecificationEditor* editor(QWidget* screen) {
    auto* found = screen->findChild<SupportingSpecificationEditor*>();
    EXPECT_NE(found, nullptr);
    if (found != nullptr) {
      EXPECT_TRUE(waitUntil([found] { return found->isFilled(); }));
    }
    return found;
  }
  // Opens "Edit details", types the name and presses the button named.
  void edit(SupportingAssetWorkspaceScreen* screen, const QString& name, const char* button) {
    QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("supporting-edit-details")), Qt::LeftButton);
    auto* dialog = openDialog<QDialog>();
    // A fatal failure here leaves this helper alone; the calling test carries on with its next
    // statement.
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->width(), 440);
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("supporting-edit-name"));
    EXPECT_TRUE(field->hasFocus());
    field->setText(name);
    // The padding is deliberate: a save has to store "New notes" without the outer spaces.
    dialog->findChild<QPlainTextEdit*>(QStringLiteral("supporting-edit-description"))->setPlainText(" New notes ");
    QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    drainEvents();
  }
};

// Each row of the table opens a new screen. An expected message is compared by its title and ends
// that row; otherwise the named widget must exist, and the specification editor must be present or
// absent as the heading column says.
TEST_F(SupportingWorkspaceTest, EachKindAndSectionShowsItsSheetDetailsOrMessage) {
  asset("r1", "Iron Coat", "armor");
  asset("x1", "Charm", "accessory");
  asset("p1", "Lamp", "prop");
  asset("v1", "Rover", "vehicle");
  asset("h1", "Long Braid", "hair_variant");
  const struct {
    const char* id;
    const char* section;
    const char* shows;  // an object name, or "message:<title>"
    const char* heading;  // of the specification editor, "" for none
  } cases[] = {
      {"r1", "Sheet", "supporting-sheet-r1", ""},
      {"x1", "Sheet", "supporting-sheet-x1", ""},
      {"p1", "Sheet", "supporting-sheet-p1", ""},
      {"v1", "Sheet", "asset-sheet-header", ""},
      {"h1", "Sheet", "asset-sheet-header", "HAIR VARIATION SPECIFICATION"},
      {"r1", "Details", "asset-sheet-header", "ARMOR SPECIFICATION"},
      {"p1", "Overview", "asset-sheet-header", "ITEM SPECIFICATION"},
      {"x1", "Variants", "message:Variants", ""},
      {"r1", "References", "message:Reference board", ""},
      {"p1", "States", "message:States", ""},
      {"gone", "Details", "message:Asset not found", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.section);
    SupportingAssetWorkspaceScreen* screen = open(QString::fromLatin1(c.id), QString::fromLatin1(c.section));
    const QString shows = QString::fromLatin1(c.shows);
    if (shows.startsWith(QStringLiteral("message:"))) {
      // The cast gives null when the body is some other widget, and the assertion then ends the
      // whole test, not just this row.
      auto* message = qobject_cast<ProductionMessageState*>(screen->body());
      ASSERT_NE(message, nullptr);
      // "message:" is eight characters long, so "message:Variants" leaves "Variants".
      EXPECT_EQ(message->title(), shows.mid(8));
      continue;
    }
    EXPECT_NE(screen->findChild<QWidget*>(shows), nullptr);
    auto* specification = screen->findChild<SupportingSpecificationEditor*>();
    // An empty heading starts with the terminating zero, which stands for no editor. So r1 must
    // have none under Sheet but one under Details, while h1 has one under Sheet already.
    EXPECT_EQ(specification != nullptr, *c.heading != 0);
    if (specification != nullptr) {
      EXPECT_EQ(text(specification, QStringLiteral("supporting-specification-heading")), QString::fromLatin1(c.heading));
    }
  }
  SupportingAssetWorkspaceScreen* hair = open(QStringLiteral("h1"), QStringLiteral("Sheet"));
  auto* header = hair->findChild<AssetSheetHeader*>();
  EXPECT_EQ(header->iconName(), QStringLiteral("production_content_cut_outlined"));
  EXPECT_EQ(text(header, QStringLiteral("asset-sheet-header-subtitle")), QStringLiteral("Hair Variation  ·  Notes of Long Braid"));
  // This kind comes out as its own name with the underscore turned into a space.
  EXPECT_EQ(supportingAssetKindLabel(QStringLiteral("space_ship")), QStringLiteral("space ship"));
  // Vehicles have no specification to edit, which agrees with the v1 row above expecting no
  // editor. Asking for one throws.
  EXPECT_EQ(failureOf<ArgumentError>([] { supportingSpecification(QStringLiteral("vehicle")); }),
            QStringLiteral("Invalid argument (type): unsupported editor type"));
}

TEST_F(SupportingWorkspaceTest, TheSpecificationWritesOnlyItsKindsColumnsAndBlanksAsNull) {
  asset("r1", "Iron Coat", "armor");
  // The stored type disagrees with the asset's, accessory against armor, and the row holds values
  // from both kinds. This lets one save show which columns it touches.
  seed("INSERT INTO supporting_asset_profiles (asset_id, asset_type, protection, category, significance) "
       "VALUES ('r1', 'accessory', 'Old', 'Belt', 'Gift')");
  SupportingAssetWorkspaceScreen* screen = open(QStringLiteral("r1"), QStringLiteral("Details"));
  SupportingSpecificationEditor* specification = editor(screen);
  ASSERT_NE(specification, nullptr);
  EXPECT_EQ(specification->field(0)->text(), QStringLiteral("Old")) << "filled from the stored row";
  // The three fields cover an emptied value, a padded one and one of spaces alone, which must be
  // stored as NULL, 'Steel' and NULL.
  specification->field(0)->clear();
  specification->field(1)->setText(QStringLiteral("  Steel "));
  specification->field(2)->setText(QStringLiteral("   "));
  QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("supporting-specification-save")), Qt::LeftButton);
  // The type is corrected to armor and 'Old' is gone, while 'Belt' and 'Gift' survive because they
  // lie outside the armor columns.
  EXPECT_EQ(profile(QStringLiteral("r1")), QStringLiteral("armor|NULL|'Steel'|NULL|'Belt'|'Gift'|NULL"));

  // A reload after the save never overwrites what is typed.
  specification->field(2)->setText(QStringLiteral("Dented"));
  drainEvents();
  EXPECT_EQ(specification->field(2)->text(), QStringLiteral("Dented"));

  // A new row for an accessory: the shared material column.
  asset("x1", "Charm", "accessory");
  // The values are passed by position: 'Amulet' lands in category and 'Heirloom' in significance,
  // while the empty string between them becomes NULL.
  saveSupportingSpecification(database(), QStringLiteral("x1"), QStringLiteral("accessory"),
                              {QStringLiteral("Amulet"), QString(), QStringLiteral("Heirloom")});
  EXPECT_EQ(profile(QStringLiteral("x1")), QStringLiteral("accessory|NULL|NULL|NULL|'Amulet'|'Heirloom'|NULL"));
}

TEST_F(SupportingWorkspaceTest, EditDetailsRenamesTheAssetAndItsPropRowOrWritesNothing) {
  asset("p1", "Lamp", "prop");
  seed(QStringLiteral("INSERT INTO props (asset_id, project_id, name, category) VALUES ('p1', ?, 'Lamp', 'tool')"),
       {projectId()});
  // Reads the name through the explorer's provider instead of the table, so the comparison after
  // the save also shows that the list follows the rename. An empty list gives an empty string.
  const auto listed = [this] {
    const ExplorerEntries entries = blockingWait(container->future(propExplorerProvider(projectId())));
    return entries.isEmpty() ? QString() : entries.front().name;
  };
  EXPECT_EQ(listed(), QStringLiteral("Lamp"));
  SupportingAssetWorkspaceScreen* screen = open(QStringLiteral("p1"), QStringLiteral("Details"));
  // The update time is part of the snapshot, so a refused or cancelled edit may not even touch the
  // timestamp.
  const QString before = shell(QStringLiteral("SELECT name, description, updated_at FROM assets WHERE id = 'p1';"));

  // The dialog's description is changed here too, so a blank name must hold back the whole edit
  // and not just the rename.
  edit(screen, QStringLiteral("   "), "supporting-edit-save");
  EXPECT_EQ(shell(QStringLiteral("SELECT name, description, updated_at FROM assets WHERE id = 'p1';")), before);
  edit(screen, QStringLiteral("Storm Lantern"), "supporting-edit-cancel");
  EXPECT_EQ(shell(QStringLiteral("SELECT name, description, updated_at FROM assets WHERE id = 'p1';")), before);

  edit(screen, QStringLiteral(" Storm Lantern "), "supporting-edit-save");
  EXPECT_EQ(shell(QStringLiteral("SELECT a.name, a.description, p.name FROM assets a JOIN props p ON "
                                 "p.asset_id = a.id WHERE a.id = 'p1';")),
            QStringLiteral("Storm Lantern|New notes|Storm Lantern"));
  // Section 2 is the third field of "name|description|updated_at", which leaves the old time to
  // compare with.
  EXPECT_NE(shell(QStringLiteral("SELECT updated_at FROM assets WHERE id = 'p1';")), before.section('|', 2));
  EXPECT_EQ(listed(), QStringLiteral("Storm Lantern"));
  // The open screen gets its new title asynchronously, so the header is polled until it shows the
  // stored name.
  ASSERT_TRUE(waitUntil([&] {
    return text(screen, QStringLiteral("asset-sheet-header-title")) == QStringLiteral("Storm Lantern");
  }));

  // A vehicle's own row is renamed with it.
  asset("v1", "Rover", "vehicle");
  seed(QStringLiteral("INSERT INTO vehicles (asset_id, project_id, name, category) VALUES ('v1', ?, 'Rover', 'land')"),
       {projectId()});
  // Calls the write directly, without the dialog, and passes a fixed update time.
  editSupportingAssetDetails(database(), QStringLiteral("v1"), QStringLiteral("Rover Seven"), QString(),
                             DateTime::utcFromFields(2026, 3, 5));
  // The join needs no WHERE clause, since the vehicles table holds just the row seeded here.
  EXPECT_EQ(shell(QStringLiteral("SELECT a.name, v.name FROM assets a JOIN vehicles v ON v.asset_id = a.id;")),
            QStringLiteral("Rover Seven|Rover Seven"));
}

TEST_F(SupportingWorkspaceTest, TheInfoCardWritesTheUpdateDayAndTheStoredVersion) {
  asset("r1", "Iron Coat", "armor");
  // Half past eleven at night UTC makes the time zone matter: one hour further east it is already
  // 00:30 on 6 March, but the card must show 2026-03-05.
  seed(QStringLiteral("UPDATE assets SET updated_at = ?, version = '2.1.0' WHERE id = 'r1'"),
       {DateTime::utcFromFields(2026, 3, 5, 23, 30).secondsSinceEpoch()});
  SupportingAssetWorkspaceScreen* screen = open(QStringLiteral("r1"), QStringLiteral("Details"));
  QWidget* info = screen->findChild<QWidget*>(QStringLiteral("supporting-asset-info"));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(texts(info, QStringLiteral("production-info-label")), (QStringList{"Type", "Version", "Updated"}));
  EXPECT_EQ(texts(info, QStringLiteral("production-info-value")), (QStringList{"Armor", "2.1.0", "2026-03-05"}));
  EXPECT_EQ(text(info, QStringLiteral("supporting-asset-description")), QStringLiteral("Notes of Iron Coat"));
}

}  // namespace
}  // namespace zelk::testing
