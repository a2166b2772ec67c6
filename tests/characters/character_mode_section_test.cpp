// The mode section offscreen over an open project: its three placements,
// the loadout editor's save, the stepper, the chooser and its create
// dialog, the picker's search, the override rows, references, and the
// notice each failed write shows.
#include "character_session_fixture.h"
#include "database/project/daos/asset_dao.h"
#include "design_system/zelk_switch.h"
#include "features/character_mode/application/character_mode_providers.h"
#include "features/character_mode/data/character_mode_repositories.h"
#include "features/character_mode/presentation/asset_picker.h"
#include "features/character_mode/presentation/character_mode_section.h"
#include "features/character_mode/presentation/loadout_editor_dialog.h"
#include "projects/screen_window.h"
#include "support/fold_write_hold.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

namespace zelk::testing {
namespace {

// The weapon slots are in both lists, so the gear placement can be used wherever a test needs a
// weapon row beside others. The companion slot is in neither.
const std::vector<LoadoutSlot> kGearSlots{LoadoutSlot::wardrobe,      LoadoutSlot::armor,
                                          LoadoutSlot::primaryWeapon, LoadoutSlot::secondaryWeapon,
                                          LoadoutSlot::accessory,     LoadoutSlot::hairVariant,
                                          LoadoutSlot::carriedItem,   LoadoutSlot::vehicle};
const std::vector<LoadoutSlot> kWeaponSlots{LoadoutSlot::primaryWeapon, LoadoutSlot::secondaryWeapon};

// Searches the whole application because dialogs are windows of their own and not found below the
// section. Hidden widgets of the same name are skipped, and one of another type does not end the
// search. Null means none is shown at the moment, which is why the waits below can use it as their
// condition.
template <class W = QWidget>
W* shownWidget(const QString& name) {
  for (QWidget* widget : QApplication::allWidgets()) {
    if (widget->objectName() == name && widget->isVisible()) {
      if (auto* typed = qobject_cast<W*>(widget)) return typed;
    }
  }
  return nullptr;
}

class CharacterModeSectionTest : public CharacterSessionTest {
 protected:
  // The base class has to set up the session first. A new character comes with one mode, and its
  // id is kept as base for the tests that write to the database directly.
  void SetUp() override {
    CharacterSessionTest::SetUp();
    openNewProject();
    hero = createCharacter(QStringLiteral("Hero"));
    base = CharacterModeRepositoryImpl(database()).getModes(hero).front().id;
  }

  ProjectDatabase& database() { return session()->database(); }
  // The id follows from the name, so "Sword" becomes "asset-Sword" and names must differ within a
  // test. The row goes in through the DAO, past the actions, so the asset list has to be
  // invalidated here for the pickers to see it.
  QString asset(const QString& name, const QString& type) {
    const QString id = QStringLiteral("asset-") + name;
    database().assetDao().createStandaloneAsset(id, package.projectId(), type, name, m_clock.now());
    container->invalidate(projectAssetsProvider);
    return id;
  }
  // Returns when either the edit button or the empty state is visible, so that a test does not
  // click into a section that is still loading. The section stays reachable through the returned
  // pointer, and tests that show a second one delete the first.
  CharacterModeSection* show(const QString& title, std::vector<LoadoutSlot> slots, bool details) {
    auto* section = new CharacterModeSection(*container, hero, title, std::move(slots), details);
    window.show(section);
    EXPECT_TRUE(waitUntil([&] {
      return shownWidget(QStringLiteral("mode-loadout-edit")) != nullptr ||
             shownWidget(QStringLiteral("mode-empty-state")) != nullptr;
    }));
    return section;
  }
  LoadoutEditorDialog* openEditor() {
    // The card shows the loadout read after the last save.
    drainEvents();
    shownWidget<QPushButton>(QStringLiteral("mode-loadout-edit"))->click();
    EXPECT_TRUE(waitUntil([] { return shownWidget(QStringLiteral("loadout-editor")) != nullptr; }));
    return shownWidget<LoadoutEditorDialog>(QStringLiteral("loadout-editor"));
  }
  // The chooser opens some time after choose is called, so its picker is fetched after a wait. The
  // pointer is good just as long as that chooser is open.
  AssetPicker* openChooser(LoadoutEditorDialog* editor, LoadoutSlot slot) {
    editor->choose(slot);
    EXPECT_TRUE(waitUntil([] { return shownWidget(QStringLiteral("asset-picker")) != nullptr; }));
    return shownWidget<AssetPicker>(QStringLiteral("asset-picker"));
  }
  // Narrows the list by the name and takes the first row left, so the name must be specific enough
  // to bring its asset to the top. The signal is emitted directly, as the view would for a mouse
  // click.
  void pickIn(AssetPicker* picker, const QString& name) {
    picker->searchField()->setText(name);
    ASSERT_GE(picker->shownCount(), 1);
    Q_EMIT picker->list()->clicked(picker->list()->model()->index(0, 0));
    drainEvents();
  }
  // Fills in one field, if one is named, and presses the accept button. It returns void because
  // ASSERT macros can be used only in such functions; a failed ASSERT leaves the helper and not
  // the test.
  void accept(const QString& dialog, const QString& field = {}, const QString& value = {}) {
    ASSERT_TRUE(waitUntil([&] { return shownWidget(dialog) != nullptr; }));
    QWidget* shown = shownWidget(dialog);
    if (!field.isEmpty()) shown->findChild<QLineEdit*>(field)->setText(value);
    shown->findChild<QPushButton*>(QStringLiteral("dialog-accept"))->click();
    drainEvents();
  }
  // Reads the table itself and not the provider, so it shows what was saved. A line reads "<id>
  // primary_weapon asset-Sword ×2"; the tests below compare the id before the first space and the
  // text after it. Sorting by slot keeps the order stable.
  QStringList entries() {
    QStringList out;
    for (const auto& row : database().query(
             QStringLiteral("SELECT id, slot, asset_id, quantity FROM character_loadout_entries ORDER BY slot"))) {
      // The three texts are put in by a single arg call, so a percent sign inside one of them is
      // not taken for a place marker; %4 is left for the number.
      out << QStringLiteral("%1 %2 %3 ×%4")
                 .arg(sql::toText(row.at(0)), sql::toText(row.at(1)), sql::toText(row.at(2)))
                 .arg(sql::toInteger(row.at(3)));
    }
    return out;
  }
  QStringList relations() {
    QStringList out;
    for (const auto& row : database().query(QStringLiteral(
             "SELECT relation_type, target_asset_id FROM asset_relations ORDER BY target_asset_id"))) {
      out << sql::toText(row.at(0)) + QLatin1Char(' ') + sql::toText(row.at(1));
    }
    return out;
  }
  // Makes inserts into a table fail while the condition holds; the default "1" is true for every
  // row. ABORT undoes the statement and hands back the text "injected", which the notices are
  // searched for. The trigger is named after the table, so a second call for the same table in one
  // test would clash. Updates are not covered.
  void refuse(const QString& table, const QString& when = QStringLiteral("1")) {
    database().execute(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 WHEN %2 BEGIN "
                                      "SELECT RAISE(ABORT, 'injected'); END")
                           .arg(table, when));
  }

  // As a member of the derived fixture the window is destroyed before the base fixture's own
  // members.
  ScreenWindow window{QSize(900, 1400)};
  QString hero;
  QString base;
};

TEST_F(CharacterModeSectionTest, EachPlacementEditsItsOwnSlots) {
  // The rows and steppers differ in number because not every slot has a quantity: eight gear slots
  // give eight rows but three steppers, and the companion row has none.
  const struct {
    const char* title;
    std::vector<LoadoutSlot> slots;
    bool details;
    int rows;
    int steppers;
  } cases[] = {{"Companions", {LoadoutSlot::companion}, false, 1, 0},
               {"Weapon", kWeaponSlots, true, 2, 2},
               {"Appearance & Gear", kGearSlots, true, 8, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    CharacterModeSection* section = show(QString::fromUtf8(c.title), c.slots, c.details);
    // The title is put in capitals and the mode's name is not: "Weapon" gives "WEAPON: Base Mode".
    EXPECT_EQ(shownWidget<QLabel>(QStringLiteral("mode-loadout-heading"))->text(),
              QString::fromUtf8(c.title).toUpper() + QStringLiteral(": Base Mode"));
    EXPECT_EQ(shownWidget(QStringLiteral("mode-identity-card")) != nullptr, c.details);
    LoadoutEditorDialog* editor = openEditor();
    int rows = 0;
    // rowOf gives null for a slot the editor does not offer, so the sum would fall short of the
    // expected number if one of the placement's slots were missing.
    for (LoadoutSlot slot : c.slots) rows += editor->rowOf(slot) != nullptr ? 1 : 0;
    EXPECT_EQ(rows, c.rows);
    int steppers = 0;
    for (QWidget* child : editor->findChildren<QuantityStepper*>()) steppers += child->objectName().startsWith(
        QStringLiteral("quantity-stepper-")) ? 1 : 0;
    EXPECT_EQ(steppers, c.steppers);
    if (c.steppers > 0) {
      EXPECT_NE(editor->findChild<QWidget*>(QStringLiteral("quantity-stepper-primary_weapon")), nullptr);
    }
    // The editor is closed and its events are run before the section goes, so that nothing still
    // waiting on the dialog comes back to a deleted section.
    editor->reject();
    drainEvents();
    // shownWidget looks through the whole application by name, so an old section left in place
    // could be found in the next round instead of the new one.
    delete section;
  }
}

TEST_F(CharacterModeSectionTest, SavingWritesOnlyWhatChanged) {
  const QString sword = asset(QStringLiteral("Sword"), QStringLiteral("weapon"));
  const QString axe = asset(QStringLiteral("Axe"), QStringLiteral("weapon"));
  // Written before the section is shown, so its first read already finds the sword with quantity
  // 2. The later steps carry on from there: 2 to 3, then the axe at 2, then nothing.
  CharacterLoadoutRepositoryImpl(database()).setSlot(sword, base, 2, LoadoutSlot::primaryWeapon);
  show(QStringLiteral("Weapon"), kWeaponSlots, true);
  const auto step = [&](LoadoutEditorDialog* editor, const char* button) {
    editor->findChild<QWidget*>(QStringLiteral("quantity-stepper-primary_weapon"))
        ->findChild<QToolButton*>(QString::fromLatin1(button))
        ->click();
    drainEvents();
  };

  // Nothing changed: nothing written.
  QStringList before = entries();
  LoadoutEditorDialog* editor = openEditor();
  // save is called directly and not through a button, so the test can wait for the task itself and
  // look at the table when the writes are over.
  blockingWait(editor->save());
  EXPECT_EQ(entries(), before);

  // The quantity only: the same entry, and the card's loadout read again.
  editor = openEditor();
  step(editor, "quantity-increase");
  blockingWait(editor->save());
  ASSERT_EQ(entries().size(), 1);
  // replace changes before[0] in place, so the saved line now says ×3 as well. Its id is
  // untouched, and that part is needed again further down. Comparing the whole line proves that
  // the entry kept its id.
  EXPECT_EQ(entries()[0], before[0].replace(QStringLiteral("×2"), QStringLiteral("×3")));
  // The section shows what this provider holds, so the table alone is not enough: the provider
  // must have been read again after the save and carry the new quantity.
  EXPECT_TRUE(waitUntil([&] {
    const auto state = container->read(characterModeLoadoutProvider(base));
    return state.hasValue() && !state.isLoading() && state.valueOrNull()->size() == 1 &&
           state.valueOrNull()->front().quantity() == 3;
  }));

  // A new weapon and quantity: one new entry holding both.
  editor = openEditor();
  // Picking another asset leaves the quantity in the editor alone, so the decrease below goes from
  // 3 to 2.
  pickIn(openChooser(editor, LoadoutSlot::primaryWeapon), QStringLiteral("Axe"));
  step(editor, "quantity-decrease");
  blockingWait(editor->save());
  ASSERT_EQ(entries().size(), 1);
  EXPECT_TRUE(entries()[0].endsWith(QStringLiteral("primary_weapon ") + axe + QStringLiteral(" ×2")));
  // The part before the first space is the id. A different one shows that changing the asset
  // replaced the entry, where changing the quantity alone kept it.
  EXPECT_FALSE(entries()[0].startsWith(before[0].section(QLatin1Char(' '), 0, 0)));
  // The relation follows the entry: the axe's is there and no other is left in the table.
  EXPECT_EQ(relations(), QStringList{QStringLiteral("uses ") + axe});

  // A cleared slot: the entry and its relation go.
  editor = openEditor();
  // Clearing changes just the editor; the entry is removed by the save that follows.
  editor->rowOf(LoadoutSlot::primaryWeapon)->findChild<QPushButton*>(QStringLiteral("loadout-editor-clear"))->click();
  drainEvents();
  blockingWait(editor->save());
  EXPECT_TRUE(entries().isEmpty());
  EXPECT_TRUE(relations().isEmpty());
}

TEST_F(CharacterModeSectionTest, StepperStaysBetweenOneAndNinetyNine) {
  // Both limits are tested with their neighbours: at 1 and 99 one button is off, while at 2 and 98
  // both still work, so a limit that is one off in either direction is caught.
  const struct {
    int quantity;
    bool minus;
    bool plus;
  } cases[] = {{1, false, true}, {2, true, true}, {98, true, true}, {99, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quantity);
    QuantityStepper stepper(c.quantity, {});
    EXPECT_EQ(stepper.findChild<QToolButton*>(QStringLiteral("quantity-decrease"))->isEnabled(), c.minus);
    EXPECT_EQ(stepper.findChild<QToolButton*>(QStringLiteral("quantity-increase"))->isEnabled(), c.plus);
  }
}

TEST_F(CharacterModeSectionTest, ReferencesOverridesAndABlankModeName) {
  show(QStringLiteral("Weapon"), kWeaponSlots, true);
  shownWidget<QToolButton>(QStringLiteral("mode-reference-add"))->click();
  // No file exists at this path as far as the test is concerned; adding the reference still has to
  // succeed and be counted.
  accept(QStringLiteral("add-mode-reference-dialog"), QStringLiteral("add-mode-reference-dialog-field"),
         QStringLiteral("  /nowhere/sheet.png "));
  EXPECT_TRUE(waitUntil([] {
    auto* count = shownWidget<QLabel>(QStringLiteral("mode-references-count"));
    return count != nullptr && count->text() == QLatin1String("1 references");
  }));

  // An override turned on and off again stays the mode's own.
  const auto faceRow = [] { return shownWidget(QStringLiteral("mode-override-Face Lock")); };
  // Before a choice is made the mode has no value of its own. The row is looked up by name at each
  // use, since a change rebuilds the section and a kept pointer would refer to a deleted row.
  EXPECT_EQ(faceRow()->findChild<QLabel*>(QStringLiteral("mode-override-state"))->text(),
            QStringLiteral("Inherit from Character"));
  // Each turn is read back once the section was built again.
  const auto turned = [&](bool on) {
    // The row may be missing for a moment during the rebuild, so null just means "not yet". The
    // box and its text are checked together because the text must say "Mode override" for off as
    // well as for on.
    return waitUntil([&] {
      QWidget* row = faceRow();
      return row != nullptr && row->findChild<QCheckBox*>()->isChecked() == on &&
             row->findChild<QLabel*>(QStringLiteral("mode-override-state"))->text() == QLatin1String("Mode override");
    });
  };
  // Drawn as a switch, not a check box.
  EXPECT_NE(faceRow()->findChild<ZelkSwitch*>(), nullptr);
  faceRow()->findChild<QCheckBox*>()->click();
  ASSERT_TRUE(turned(true));
  faceRow()->findChild<QCheckBox*>()->click();
  ASSERT_TRUE(turned(false));
  // The stored value must be false and not empty. An empty one means that the mode follows the
  // character, and the second click must not bring that back.
  EXPECT_EQ(CharacterModeIdentityRepository(database()).getOverride(base)->faceLock, std::optional<bool>(false));

  // "+ Create Mode" with a blank name creates nothing.
  auto* combo = shownWidget<QComboBox>(QStringLiteral("character-mode-combo"));
  // The last entry of the combo is the one that creates a mode. Emitting activated stands for the
  // user choosing it.
  Q_EMIT combo->activated(combo->count() - 1);
  // The create entry is not a mode, so the combo has to go back to the shown mode's name while the
  // dialog is open.
  EXPECT_EQ(combo->currentText(), QStringLiteral("Base Mode"));
  accept(QStringLiteral("create-mode-dialog"), QStringLiteral("create-mode-dialog-field"), QStringLiteral("   "));
  EXPECT_EQ(CharacterModeRepositoryImpl(database()).getModes(hero).size(), 1u);
}

// An override that cannot be read is not an inheriting one: the card says
// so and takes no change, which would save the other five as inherited.
TEST_F(CharacterModeSectionTest, AnOverrideThatCannotBeReadIsNeitherShownAsInheritedNorWrittenOver) {
  // Starts with every lock inherited and then sets one to true and one to false, so that stored
  // true, stored false and inherited can be told apart at the end.
  CharacterModeIdentityOverride stored = CharacterModeIdentityOverride::inheriting(base);
  stored.faceLock = true;
  stored.hairLock = false;
  CharacterModeIdentityRepository(database()).saveOverride(stored);
  // Renaming makes the section's read fail while the rows stay as they are, and renaming back
  // restores them with their values.
  database().execute(QStringLiteral("ALTER TABLE character_mode_identity_overrides RENAME TO held_overrides"));
  show(QStringLiteral("Weapon"), kWeaponSlots, true);
  // A passing failure: the next write finds the table again.
  database().execute(QStringLiteral("ALTER TABLE held_overrides RENAME TO character_mode_identity_overrides"));
  auto* failure = shownWidget<QLabel>(QStringLiteral("mode-identity-failure"));
  ASSERT_NE(failure, nullptr);
  EXPECT_TRUE(failure->text().startsWith(QStringLiteral("Identity overrides could not be read: ")))
      << failure->text().toStdString();
  // The six rows stay in place but cannot be used, and their state text is hidden, since either
  // wording would claim something that was not read.
  for (const char* label : {"Face Lock", "Hair Lock", "Body Lock", "Color Lock", "Outfit Lock", "Weapon Lock"}) {
    QWidget* row = shownWidget(QStringLiteral("mode-override-") + QString::fromLatin1(label));
    ASSERT_NE(row, nullptr) << label;
    EXPECT_FALSE(row->findChild<QCheckBox*>()->isEnabled()) << label;
    EXPECT_FALSE(row->findChild<QLabel*>(QStringLiteral("mode-override-state"))->isVisible()) << label;
  }
  // Qt's click does nothing on a disabled button. The table is back by now, so if the click did
  // get through, the write would succeed and show in the next check.
  shownWidget(QStringLiteral("mode-override-Body Lock"))->findChild<QCheckBox*>()->click();
  drainEvents();
  // Read from the file by a separate SQLite shell. quote writes an inherited lock as NULL, so
  // 1|0|NULL means face on, hair off and body inherited, just as stored at the start.
  EXPECT_EQ(sqliteShell(package.databaseFile(),
                        "SELECT quote(face_lock), quote(hair_lock), quote(body_lock) "
                        "FROM character_mode_identity_overrides;"),
            "1|0|NULL\n");
}

TEST_F(CharacterModeSectionTest, ChooserSearchesItsTypeAndCreatesOnlyNamedAssets) {
  // The three assets set the search and the type against each other: the cloak has "sword" in its
  // name but is no weapon, and the bow is a weapon without it. Just the broadsword passes both.
  asset(QStringLiteral("Broadsword"), QStringLiteral("weapon"));
  asset(QStringLiteral("Swordfish cloak"), QStringLiteral("wardrobe"));
  asset(QStringLiteral("Bow"), QStringLiteral("weapon"));
  show(QStringLiteral("Appearance & Gear"), kGearSlots, true);
  LoadoutEditorDialog* editor = openEditor();

  AssetPicker* picker = openChooser(editor, LoadoutSlot::primaryWeapon);
  // Weapon slots offer no creation from the chooser; the armor slot further down does.
  EXPECT_EQ(picker->findChild<QPushButton*>(QStringLiteral("asset-picker-create")), nullptr);
  // Mixed capitals on purpose: the search must ignore case to find "Broadsword".
  picker->searchField()->setText(QStringLiteral("sWoRd"));
  ASSERT_EQ(picker->shownCount(), 1);
  EXPECT_EQ(picker->list()->model()->index(0, 0).data(AssetListModel::IdRole).toString(),
            QStringLiteral("asset-Broadsword"));
  picker->searchField()->setText(QStringLiteral("zzz"));
  EXPECT_TRUE(picker->findChild<QLabel*>(QStringLiteral("asset-picker-empty"))->isVisible());
  // The first chooser must be gone before the next is opened, because both go by the same names
  // and the lookup could return the old one.
  shownWidget<QDialog>(QStringLiteral("asset-chooser"))->reject();
  drainEvents();

  // A blank name closes the create dialog and leaves the chooser open.
  picker = openChooser(editor, LoadoutSlot::armor);
  auto* create = picker->findChild<QPushButton*>(QStringLiteral("asset-picker-create"));
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create->accessibleName(), QStringLiteral("Create armor"));
  create->click();
  accept(QStringLiteral("mode-create-asset-dialog"), QStringLiteral("mode-create-asset-name"), QStringLiteral("  "));
  // The name has nothing left once its spaces are trimmed, so no asset is made. The create dialog
  // closes, the chooser waits for another choice and the slot still reads "None".
  EXPECT_EQ(shownWidget(QStringLiteral("mode-create-asset-dialog")), nullptr);
  EXPECT_NE(shownWidget(QStringLiteral("asset-chooser")), nullptr);
  EXPECT_EQ(editor->rowOf(LoadoutSlot::armor)->findChild<QLabel*>(QStringLiteral("loadout-editor-asset"))->text(),
            QStringLiteral("None"));

  // A named one is chosen at once and closes the chooser.
  create->click();
  // The create button is still valid because the chooser stayed open. The spaces around the name
  // are dropped, so the slot shows "Plate". The asset is written before it can be chosen, so the
  // test waits for the chooser to go.
  accept(QStringLiteral("mode-create-asset-dialog"), QStringLiteral("mode-create-asset-name"), QStringLiteral(" Plate "));
  ASSERT_TRUE(waitUntil([] { return shownWidget(QStringLiteral("asset-chooser")) == nullptr; }));
  EXPECT_EQ(editor->rowOf(LoadoutSlot::armor)->findChild<QLabel*>(QStringLiteral("loadout-editor-asset"))->text(),
            QStringLiteral("Plate"));
}

// A read that fails after the section has shown its modes and a loadout
// puts the failure in their place: the list read earlier may name modes
// and entries that are gone.
TEST_F(CharacterModeSectionTest, AFailedReloadShowsTheFailureInsteadOfTheEarlierList) {
  const QString sword = asset(QStringLiteral("Sword"), QStringLiteral("weapon"));
  CharacterLoadoutRepositoryImpl(database()).setSlot(sword, base, 1, LoadoutSlot::primaryWeapon);
  show(QStringLiteral("Weapon"), kWeaponSlots, true);
  // The loadout must be on screen before the table is taken away; otherwise this would test a
  // first read that fails and not a later one.
  ASSERT_TRUE(waitUntil([] { return shownWidget(QStringLiteral("mode-loadout-row-primary_weapon")) != nullptr; }));

  database().execute(QStringLiteral("ALTER TABLE character_loadout_entries RENAME TO loadout_entries_gone"));
  // The section notices the missing table when the provider reads again, and the invalidation
  // brings that about.
  container->invalidate(characterModeLoadoutProvider(base));
  ASSERT_TRUE(waitUntil([] { return shownWidget(QStringLiteral("mode-loadout-error")) != nullptr; }));
  // The message is a general one for the user and carries neither the table's name nor the
  // statement.
  EXPECT_EQ(shownWidget<QLabel>(QStringLiteral("mode-loadout-error"))->text(),
            QStringLiteral("Loadout error: The project's database could not be used."));
  // The edit button goes with the row, so an editor cannot be opened on entries that could not be
  // read.
  EXPECT_EQ(shownWidget(QStringLiteral("mode-loadout-row-primary_weapon")), nullptr);
  EXPECT_EQ(shownWidget(QStringLiteral("mode-loadout-edit")), nullptr);

  // With the modes unreadable as well, the failure moves up a level: the selector and the loadout
  // card go, since both depend on knowing the mode.
  database().execute(QStringLiteral("ALTER TABLE character_modes RENAME TO character_modes_gone"));
  container->invalidate(characterModesProvider(hero));
  ASSERT_TRUE(waitUntil([] { return shownWidget(QStringLiteral("mode-error")) != nullptr; }));
  EXPECT_EQ(shownWidget<QLabel>(QStringLiteral("mode-error"))->text(),
            QStringLiteral("Mode error: The project's database could not be used."));
  EXPECT_EQ(shownWidget(QStringLiteral("character-mode-selector")), nullptr);
  EXPECT_EQ(shownWidget(QStringLiteral("mode-loadout-card")), nullptr);

  // Read again once the tables are back, the section shows the list again.
  database().execute(QStringLiteral("ALTER TABLE character_modes_gone RENAME TO character_modes"));
  database().execute(QStringLiteral("ALTER TABLE loadout_entries_gone RENAME TO character_loadout_entries"));
  // Each provider holds its own failure, so both have to be invalidated; the modes alone would
  // bring back the selector but leave the loadout's error.
  container->invalidate(characterModesProvider(hero));
  container->invalidate(characterModeLoadoutProvider(base));
  EXPECT_TRUE(waitUntil([] { return shownWidget(QStringLiteral("mode-loadout-row-primary_weapon")) != nullptr; }));
  EXPECT_EQ(shownWidget(QStringLiteral("mode-error")), nullptr);
}

TEST_F(CharacterModeSectionTest, FailedWritesAreShownAsNotices) {
  const QString sword = asset(QStringLiteral("Sword"), QStringLiteral("weapon"));
  asset(QStringLiteral("Bow"), QStringLiteral("weapon"));
  show(QStringLiteral("Weapon"), kWeaponSlots, true);
  // Waits for a notice with the given beginning that also carries the trigger's text. The
  // beginnings differ from step to step, so a notice left from the one before does not count.
  const auto noticeStarts = [&](const QString& prefix) {
    return waitUntil([&] { return window.notice().startsWith(prefix) && window.notice().contains("injected"); });
  };

  // The save stops at the failing slot; the earlier one stays saved and the
  // editor stays open.
  refuse(QStringLiteral("character_loadout_entries"), QStringLiteral("NEW.slot = 'secondary_weapon'"));
  // The trigger refuses just the secondary weapon, and the save reaches the primary one first, so
  // one slot is written and the next fails.
  LoadoutEditorDialog* editor = openEditor();
  pickIn(openChooser(editor, LoadoutSlot::primaryWeapon), QStringLiteral("Sword"));
  pickIn(openChooser(editor, LoadoutSlot::secondaryWeapon), QStringLiteral("Bow"));
  blockingWait(editor->save());
  EXPECT_TRUE(noticeStarts(QStringLiteral("Loadout update failed: ")));
  // What SQLite said, not the statement it refused.
  EXPECT_EQ(window.notice(), QStringLiteral("Loadout update failed: injected"));
  ASSERT_EQ(entries().size(), 1);
  EXPECT_TRUE(entries()[0].contains(sword));
  EXPECT_TRUE(editor->isVisible());
  // The pick that was not saved is still in the editor, so the user can try again without choosing
  // it anew.
  EXPECT_EQ(editor->rowOf(LoadoutSlot::secondaryWeapon)->findChild<QLabel*>(QStringLiteral("loadout-editor-asset"))->text(),
            QStringLiteral("Bow"));
  editor->reject();
  drainEvents();

  refuse(QStringLiteral("character_mode_references"));
  shownWidget<QToolButton>(QStringLiteral("mode-reference-add"))->click();
  accept(QStringLiteral("add-mode-reference-dialog"), QStringLiteral("add-mode-reference-dialog-field"),
         QStringLiteral("a.png"));
  EXPECT_TRUE(noticeStarts(QStringLiteral("Mode reference update failed: ")));

  // refuse stops inserts, so updates need a trigger of their own. With both in place the override
  // is refused whichever way it is written. The name differs from the one refuse makes for this
  // table, so the two can stand side by side.
  database().execute(QStringLiteral("CREATE TRIGGER refuse_override BEFORE UPDATE ON character_mode_identity_overrides "
                                    "BEGIN SELECT RAISE(ABORT, 'injected'); END"));
  refuse(QStringLiteral("character_mode_identity_overrides"));
  shownWidget(QStringLiteral("mode-override-Hair Lock"))->findChild<QCheckBox*>()->click();
  EXPECT_TRUE(noticeStarts(QStringLiteral("Identity override failed: ")));

  refuse(QStringLiteral("character_modes"));
  auto* combo = shownWidget<QComboBox>(QStringLiteral("character-mode-combo"));
  Q_EMIT combo->activated(combo->count() - 1);
  accept(QStringLiteral("create-mode-dialog"), QStringLiteral("create-mode-dialog-field"), QStringLiteral("Night"));
  EXPECT_TRUE(noticeStarts(QStringLiteral("Mode creation failed: ")));

  refuse(QStringLiteral("assets"));
  editor = openEditor();
  AssetPicker* picker = openChooser(editor, LoadoutSlot::primaryWeapon);
  // The weapon chooser has no create button, so the failing creation cannot be tried from this
  // placement and the section is shown again for companions.
  EXPECT_EQ(picker->findChild<QPushButton*>(QStringLiteral("asset-picker-create")), nullptr);
  shownWidget<QDialog>(QStringLiteral("asset-chooser"))->reject();
  drainEvents();
  editor->reject();
  drainEvents();
  // The earlier section has to go first, or its edit button could be found by name in place of the
  // new one's.
  delete window.window.findChild<CharacterModeSection*>();
  show(QStringLiteral("Companions"), {LoadoutSlot::companion}, false);
  editor = openEditor();
  picker = openChooser(editor, LoadoutSlot::companion);
  picker->findChild<QPushButton*>(QStringLiteral("asset-picker-create"))->click();
  accept(QStringLiteral("mode-create-asset-dialog"), QStringLiteral("mode-create-asset-name"), QStringLiteral("Wolf"));
  EXPECT_TRUE(noticeStarts(QStringLiteral("Asset creation failed: ")));
  // Close what is still open, so the waiting dialogs' tasks end with the test.
  shownWidget<QDialog>(QStringLiteral("asset-chooser"))->reject();
  drainEvents();
  editor->reject();
  drainEvents();
}

// The section's edits wait for a fold write holding the gate as coroutines
// do: the window goes on turning, and each edit lands, in order, once the
// fold's write has ended.
TEST_F(CharacterModeSectionTest, EditsWaitForAHeldFoldWriteWithoutHoldingTheWindow) {
  show(QStringLiteral("Weapon"), kWeaponSlots, true);
  // The box is looked up at each click because the section is rebuilt after a change, and a
  // pointer from before would be stale.
  const auto overrideSwitch = [](const char* label) {
    return shownWidget(QStringLiteral("mode-override-") + QString::fromLatin1(label))->findChild<QCheckBox*>();
  };
  // Gives an empty text while the row is missing during a rebuild, so that the polled condition is
  // false at that moment and is tried again.
  const auto stateOf = [](const char* label) {
    QWidget* row = shownWidget(QStringLiteral("mode-override-") + QString::fromLatin1(label));
    return row != nullptr ? row->findChild<QLabel*>(QStringLiteral("mode-override-state"))->text() : QString();
  };
  const auto references = [&] {
    return sql::toInteger(
        database().query(QStringLiteral("SELECT count(*) FROM character_mode_references")).at(0).at(0));
  };
  // Checks the label as well as the table, since a landed edit must also have reached the screen.
  const auto referencesShown = [](const char* text) {
    auto* count = shownWidget<QLabel>(QStringLiteral("mode-references-count"));
    return count != nullptr && count->text() == QLatin1String(text);
  };
  // The cases run in order on one section: the deletion needs the reference added before it, and
  // the creation expects base to be the sole mode at its start.
  const struct {
    const char* name;
    std::function<void()> act;
    std::function<bool()> landed;
  } cases[] = {
      {"two switches turned at once both stay on",
       [&] {
         // Both clicks come before either write can land. The second must build on the first:
         // saved from what was stored before the first click, it would set the hair lock and put
         // the face lock back to inherited.
         overrideSwitch("Face Lock")->click();
         overrideSwitch("Hair Lock")->click();
       },
       [&] {
         const std::optional<CharacterModeIdentityOverride> stored =
             CharacterModeIdentityRepository(database()).getOverride(base);
         return stored->faceLock == std::optional<bool>(true) && stored->hairLock == std::optional<bool>(true) &&
                stateOf("Face Lock") == QLatin1String("Mode override") &&
                stateOf("Hair Lock") == QLatin1String("Mode override");
       }},
      {"a reference added",
       [&] {
         shownWidget<QToolButton>(QStringLiteral("mode-reference-add"))->click();
         // accept waits on the event loop until the dialog is shown, so the dialog has to open and
         // close while the fold's write is still held.
         accept(QStringLiteral("add-mode-reference-dialog"), QStringLiteral("add-mode-reference-dialog-field"),
                QStringLiteral("/nowhere/sheet.png"));
       },
       [&] { return references() == 1 && referencesShown("1 references"); }},
      {"a reference deleted", [] { shownWidget<QToolButton>(QStringLiteral("mode-reference-delete"))->click(); },
       [&] { return references() == 0 && referencesShown("0 references"); }},
      {"a mode created",
       [&] {
         auto* combo = shownWidget<QComboBox>(QStringLiteral("character-mode-combo"));
         Q_EMIT combo->activated(combo->count() - 1);
         accept(QStringLiteral("create-mode-dialog"), QStringLiteral("create-mode-dialog-field"),
                QStringLiteral("Night"));
       },
       [&] {
         // The combo may be absent during the rebuild, hence the null check. The new mode must be
         // stored and also be the one shown.
         auto* combo = shownWidget<QComboBox>(QStringLiteral("character-mode-combo"));
         return CharacterModeRepositoryImpl(database()).getModes(hero).size() == 2 && combo != nullptr &&
                combo->currentText() == QLatin1String("Night");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before may still be rebuilding the section. The card must be back before the next
    // hold, because the edits use its buttons without checking for null.
    ASSERT_TRUE(waitUntil([] { return shownWidget(QStringLiteral("mode-references-card")) != nullptr; }));
    FoldWriteHold fold(database());
    c.act();
    // holding is still true just when the edit returned without waiting for the gate on this
    // thread.
    EXPECT_TRUE(fold.holding()) << "the edit held the window until the fold's write ended";
    EXPECT_FALSE(c.landed());
    fold.release();
    EXPECT_TRUE(waitUntil(c.landed));
  }
}

}  // namespace
}  // namespace zelk::testing
