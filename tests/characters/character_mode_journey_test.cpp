// A user's way through the desktop shell to a character's modes: create a
// mode in "Wardrobe", equip a wardrobe item and a new armour, see the
// derived relation, pick modes, and find the picked mode
// again after a restart.
#include "character_session_fixture.h"
#include "database/project/daos/asset_dao.h"
#include "features/character_mode/presentation/asset_picker.h"
#include "features/character_mode/presentation/loadout_editor_dialog.h"
#include "features/inspector/presentation/relation_section.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

namespace zelk::testing {
namespace {

// Works the mode combo box, the loadout editor and its asset picker as a user would, then reads
// the tables to see what was stored. The helpers wait for their widget before acting, because
// dialogs and pages appear some time after the step that opens them. openWardrobe() serves both
// before and after the restart and needs the project to be open already.
class CharacterModeJourneyTest : public CharacterSessionTest {
 protected:
  void press(const QString& name) {
    QWidget* target = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      target = find(name);
      return target != nullptr && target->isVisible() && target->isEnabled();
    })) << name.toStdString();
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    drainEvents();
  }
  // Looks the combo box up on every call, so callers never hold on to one that has been replaced.
  // It returns a value, so it cannot use a fatal assertion; after a timeout the result may be
  // null.
  QComboBox* modeCombo() {
    QComboBox* combo = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      combo = find<QComboBox>(QStringLiteral("character-mode-combo"));
      return combo != nullptr && combo->isVisible();
    }));
    return combo;
  }
  void pickMode(const QString& name) {
    QComboBox* combo = modeCombo();
    // activated is the signal for a choice made by the user, which setCurrentIndex would not send.
    // Emitting it does not move the combo box itself, so a later check of currentText sees how the
    // program responded.
    Q_EMIT combo->activated(combo->findText(name));
    drainEvents();
  }
  // Fills one field of a named dialog and accepts it. It serves each dialog whose accept button is
  // called "dialog-accept".
  void answer(const QString& dialogName, const QString& field, const QString& value) {
    QDialog* shown = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (shown = dialog(dialogName)) != nullptr; })) << dialogName.toStdString();
    shown->findChild<QLineEdit*>(field)->setText(value);
    shown->findChild<QPushButton*>(QStringLiteral("dialog-accept"))->click();
    drainEvents();
  }
  AssetPicker* chooser(LoadoutEditorDialog* editor, LoadoutSlot slot) {
    editor->choose(slot);
    AssetPicker* picker = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      // The picker is searched for from the main window, not from the editor that opened it.
      picker = window->findChild<AssetPicker*>();
      return picker != nullptr && picker->isVisible();
    }));
    return picker;
  }
  void openWardrobe(const QString& id) {
    router->go(QStringLiteral("/studio/") + package.projectId());
    showDesktop();
    press(QStringLiteral("explorer-row-") + id);
    press(QStringLiteral("workspace-section-Wardrobe"));
  }
};

TEST_F(CharacterModeJourneyTest, CreatesAModeEquipsItAndFindsItAgainAfterARestart) {
  openNewProject();
  const QString id = createCharacter(QStringLiteral("Ilse"));
  session()->database().assetDao().createStandaloneAsset(QStringLiteral("coat"), package.projectId(),
                                                         QStringLiteral("wardrobe"), QStringLiteral("Greatcoat"),
                                                         m_clock.now());
  openWardrobe(id);

  pickMode(QStringLiteral("+ Create Mode"));
  // The name is typed with spaces around it, and the wait below expects plain "Night", so it must
  // be trimmed on the way.
  answer(QStringLiteral("create-mode-dialog"), QStringLiteral("create-mode-dialog-field"), QStringLiteral(" Night "));
  ASSERT_TRUE(waitUntil([&] { return modeCombo()->currentText() == QLatin1String("Night"); }));
  // Creating a mode shows it but does not yet remember it as last used; that takes a pick from the
  // list, made further down.
  EXPECT_EQ(shell(QStringLiteral("SELECT COUNT(*) FROM project_metadata WHERE key = 'lastMode:%1';").arg(id)),
            QStringLiteral("0"));

  press(QStringLiteral("mode-loadout-edit"));
  LoadoutEditorDialog* editor = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (editor = dialog<LoadoutEditorDialog>(QStringLiteral("loadout-editor"))); }));
  AssetPicker* picker = chooser(editor, LoadoutSlot::wardrobe);
  // "coat" is found inside "Greatcoat", so the search leaves that asset in the first row, which
  // the next line picks.
  picker->searchField()->setText(QStringLiteral("coat"));
  Q_EMIT picker->list()->clicked(picker->list()->model()->index(0, 0));
  drainEvents();
  picker = chooser(editor, LoadoutSlot::armor);
  picker->findChild<QPushButton*>(QStringLiteral("asset-picker-create"))->click();
  answer(QStringLiteral("mode-create-asset-dialog"), QStringLiteral("mode-create-asset-name"), QStringLiteral("Plate"));
  // The picker has to be gone before the editor is accepted, which shows that the new armour has
  // been taken over.
  ASSERT_TRUE(waitUntil([&] { return window->findChild<AssetPicker*>() == nullptr; }));
  editor->findChild<QPushButton*>(QStringLiteral("dialog-accept"))->click();
  ASSERT_TRUE(waitUntil([&] { return dialog(QStringLiteral("loadout-editor")) == nullptr; }));

  EXPECT_EQ(shell(QStringLiteral("SELECT m.name || ':' || e.slot || ':' || a.name FROM character_loadout_entries e "
                                 "JOIN character_modes m ON m.id = e.mode_id JOIN assets a ON a.id = e.asset_id "
                                 "ORDER BY e.slot;")),
            QStringLiteral("Night:armor:Plate\nNight:wardrobe:Greatcoat"));
  // Both items are equipped, but only the coat gives a relation: wardrobe items make a "wears",
  // armour makes none.
  EXPECT_EQ(shell(QStringLiteral("SELECT relation_type || ':' || target_asset_id || ':' || relation_origin FROM "
                                 "asset_relations WHERE source_asset_id = '%1';")
                      .arg(id)),
            QStringLiteral("wears:coat:derived"));
  ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("mode-loadout-row-wardrobe")) != nullptr; }));

  // The derived relation shows in the character's relation list.
  press(QStringLiteral("workspace-section-Relations"));
  EXPECT_TRUE(waitUntil([&] {
    auto* section = window->findChild<RelationSection*>(QStringLiteral("relation-section"));
    if (section == nullptr) return false;
    // Row names end in a part the test does not know, so rows are matched by prefix and then by
    // the label text inside them.
    for (QWidget* row : section->findChildren<QWidget*>()) {
      if (!row->objectName().startsWith(QStringLiteral("relation-row-"))) continue;
      for (QLabel* label : row->findChildren<QLabel*>()) {
        if (label->text().contains(QStringLiteral("Greatcoat"))) return true;
      }
    }
    return false;
  }));
  press(QStringLiteral("workspace-section-Wardrobe"));

  // Night is already shown, so going to Base Mode first makes the next pick a real change. That
  // pick is what gets remembered.
  pickMode(QStringLiteral("Base Mode"));
  ASSERT_TRUE(waitUntil([&] { return modeCombo()->currentText() == QLatin1String("Base Mode"); }));
  pickMode(QStringLiteral("Night"));
  // The stored value is a mode id; the join turns it into a name and gives nothing if no mode has
  // that id.
  ASSERT_TRUE(waitUntil([&] {
    return shell(QStringLiteral("SELECT m.name FROM project_metadata p JOIN character_modes m ON m.id = p.value "
                                "WHERE p.key = 'lastMode:%1';")
                     .arg(id)) == QLatin1String("Night");
  }));

  restartWithCharacters();
  open(package.projectId());
  openWardrobe(id);
  // No mode is picked after the restart, so Night has to come from the remembered value. Falling
  // back to the default would show "Base Mode".
  ASSERT_TRUE(waitUntil([&] { return modeCombo()->currentText() == QLatin1String("Night"); }));
}

}  // namespace
}  // namespace zelk::testing
