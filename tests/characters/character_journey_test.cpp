// A user's way through the desktop workspace: create a character from the
// explorer, find it selected in its tab, link it to a novel, and delete it
// from the workspace header through the deletion review.
#include "character_session_fixture.h"
#include "features/character/presentation/character_image_box.h"
#include "features/workspace/presentation/workspace_status_bar.h"
#include "shared/widgets/themed_label.h"
#include "support/fake_file_dialogs.h"

#include <QImage>
#include <QTest>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace zelk::testing {
namespace {

// Drives the desktop shell through widgets looked up by object name, then checks the outcome on
// screen, in the database through shell() and on disk. Both tests open a project before going to
// its studio route and showing the window, since the widgets they use belong to that page. The
// interface catches up with a change after the call that caused it, so most steps poll with
// waitUntil before the next one reads or clicks. The second fixture adds a waiting click() and two
// readers, cardName() for the screen and stored() for the tables, so an edit and its undo can be
// followed in both places.
class CharacterJourneyTest : public CharacterSessionTest {};

TEST_F(CharacterJourneyTest, CreatedFromTheExplorerAndDeletedFromTheHeaderWithItsNovelLink) {
  openNewProject();
  const QString projectId = package.projectId();
  router->go(QStringLiteral("/studio/") + projectId);
  showDesktop();

  find<QToolButton>(QStringLiteral("explorer-create-asset"))->click();
  drainEvents();
  QDialog* form = dialog(QStringLiteral("create-asset-dialog"));
  ASSERT_NE(form, nullptr);
  auto* type = form->findChild<QComboBox*>(QStringLiteral("create-asset-type"));
  // The type is chosen by its visible text. If no entry matched, findText would give -1 and the
  // combo box would be left with no selection.
  type->setCurrentIndex(type->findText(QStringLiteral("Character")));
  form->findChild<QLineEdit*>(QStringLiteral("create-asset-name"))->setText(QStringLiteral("Ilse Varn"));
  form->findChild<QPushButton*>(QStringLiteral("create-asset-create"))->click();
  drainEvents();

  const QString id = shell(QStringLiteral("SELECT id FROM assets WHERE type = 'character';"));
  // A UUID written with hyphens and without braces has 36 characters. The check also fails for no
  // character, which gives empty text, and for two, whose ids would be joined by a line break into
  // 73 characters.
  ASSERT_EQ(id.size(), 36);
  // The row is looked up again on each pass, because it may not exist yet when the first pass
  // runs.
  ASSERT_TRUE(waitUntil([&] {
    auto* row = find<ExplorerRow>(QStringLiteral("explorer-row-") + id);
    return row != nullptr && row->rowStyle().selected;
  }));
  EXPECT_EQ(selected(), id + QStringLiteral(":character"));
  ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("workspace-tab-character:") + id) != nullptr; }));
  // The path is kept in a variable because the same folder is checked again after the deletion,
  // when it must be gone.
  const QString folder = package.assetsDirectory() + QStringLiteral("/characters/") + id;
  EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/references/face")));

  NovelWorkspaceServices* services = novelWorkspaceServicesOf(*session());
  // The link is made through the service rather than the interface. It has to be finished before
  // the deletion starts, so that the review finds a linked novel and offers the unlink option.
  blockingWait(services->linkCreation().create(id, QStringLiteral("novel-1")));

  ASSERT_TRUE(waitUntil([&] {
    auto* remove = find<QToolButton>(QStringLiteral("workspace-header-delete"));
    return remove != nullptr && remove->isVisible();
  }));
  find<QToolButton>(QStringLiteral("workspace-header-delete"))->click();
  QDialog* review = nullptr;
  // The dialog can be there before its options are, so the wait asks for a radio button too. The
  // lines below use the dialog's children without a null check.
  ASSERT_TRUE(waitUntil([&] {
    review = dialog(QStringLiteral("character-deletion-review-dialog"));
    return review != nullptr && review->findChild<QRadioButton*>() != nullptr;
  }));
  auto* confirm = review->findChild<QPushButton*>(QStringLiteral("character-deletion-confirm"));
  // Confirming is blocked until an option is picked. click() on a disabled button does nothing, so
  // the confirm click below works only if the unlink option has enabled the button.
  EXPECT_FALSE(confirm->isEnabled());
  review->findChild<QRadioButton*>(QStringLiteral("character-deletion-unlink-option"))->click();
  confirm->click();

  ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("explorer-row-") + id) == nullptr; }));
  ASSERT_TRUE(waitUntil([&] { return !QFileInfo::exists(folder); }));
  // Three counts are joined into one text, so a single comparison covers the asset, its character
  // row and the novel link. The zero for assets holds because this character is the only asset the
  // test makes.
  EXPECT_EQ(shell(QStringLiteral("SELECT (SELECT COUNT(*) FROM assets) || '|' || (SELECT COUNT(*) FROM characters) "
                                 "|| '|' || (SELECT COUNT(*) FROM novel_character_links);")),
            QStringLiteral("0|0|0"));
  EXPECT_EQ(selected(), QStringLiteral("-"));
  EXPECT_EQ(notice(), QString());
}

}  // namespace
}  // namespace zelk::testing

namespace zelk::testing {
namespace {

// Adds helpers for a longer journey in which the same name is compared on screen and in the tables
// after each change.
class CharacterWorkspaceJourneyTest : public CharacterSessionTest {
 protected:
  // Tries the two card names in turn and takes the first visible label, skipping hidden ones that
  // are still in the widget tree. With no visible card it returns an empty text, so a caller's
  // wait simply tries again.
  QString cardName() {
    for (const char* name : {"design-sheet-name", "identity-card-name"}) {
      for (auto* label : window->findChildren<ThemedLabel*>(QString::fromLatin1(name))) {
        if (label->isVisible()) return label->fullText();
      }
    }
    return {};
  }
  // Waits until the widget is visible and enabled, then sends a real mouse click to its centre. A
  // failed assertion leaves only this helper, not the test that called it.
  void click(const QString& name) {
    QWidget* target = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      target = find(name);
      return target != nullptr && target->isVisible() && target->isEnabled();
    })) << name.toStdString();
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    drainEvents();
  }
  // The name is kept both in characters and in assets, so both are read, as in "Eve|Scout|Eve". In
  // SQLite, joining with NULL gives NULL, so a result like "Eve||Eve" also shows that the cleared
  // alias is an empty text.
  QString stored(const QString& id) {
    return shell(QStringLiteral("SELECT c.display_name || '|' || c.alias || '|' || a.name FROM characters c JOIN "
                                "assets a ON a.id = c.asset_id WHERE c.asset_id = '%1';")
                     .arg(id));
  }
};

TEST_F(CharacterWorkspaceJourneyTest, EditsUndoesLocksAndImportsAPortraitFromTheWorkspace) {
  // The test keeps its own pointers to both fakes, so it can still change their answers after the
  // project has been opened with them.
  auto dialogs = std::make_shared<FakeFileDialogs>();
  auto importer = std::make_shared<FakePortraitImporter>();
  openNewProject({fileDialogsProvider.overrideWithValue(std::shared_ptr<FileDialogs>(dialogs)),
                  characterPortraitImporterProvider.overrideWithValue(
                      std::shared_ptr<CharacterPortraitImporter>(importer))});
  const QString id = createCharacter(QStringLiteral("Ada"));
  const QString bare = createCharacter(QStringLiteral("Bo"));
  // Takes away Bo's profile row before the workspace opens, for the refused lock change at the
  // end.
  session()->database().execute(QStringLiteral("DELETE FROM character_identity_profiles WHERE character_id = ?"),
                                {bare});
  router->go(QStringLiteral("/studio/") + package.projectId());
  showDesktop();

  click(QStringLiteral("explorer-row-") + id);
  click(QStringLiteral("workspace-section-Character Sheet"));
  click(QStringLiteral("identity-edit"));
  QDialog* edit = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (edit = dialog(QStringLiteral("character-identity-dialog"))) != nullptr; }));
  edit->findChild<QLineEdit*>(QStringLiteral("identity-name"))->setText(QStringLiteral("Eve"));
  edit->findChild<QLineEdit*>(QStringLiteral("identity-alias"))->setText(QStringLiteral("Scout"));
  edit->findChild<QPushButton*>(QStringLiteral("identity-save"))->click();
  ASSERT_TRUE(waitUntil([&] {
    auto* row = find<ExplorerRow>(QStringLiteral("explorer-row-") + id);
    return row != nullptr && row->text() == QLatin1String("Eve") && cardName() == QLatin1String("Eve");
  }));
  EXPECT_EQ(stored(id), QStringLiteral("Eve|Scout|Eve"));
  // The tab, the header's trail and the status bar's carry the new name at once.
  const QString tab = QStringLiteral("workspace-tab-character:") + id;
  auto* status = window->findChild<WorkspaceStatusBar*>();
  ASSERT_NE(status, nullptr);
  // True only when the tab, the header and the status bar agree in the same pass. A tab or header
  // that is missing for the moment counts as not yet.
  const auto namesShown = [&](const char* name) {
    QWidget* shown = find(tab);
    auto* header = find<QLabel>(QStringLiteral("workspace-header-character"));
    return shown != nullptr && shown->accessibleName() == QLatin1String(name) && header != nullptr &&
           header->text() == QLatin1String(name) && status->segments().contains(QLatin1String(name));
  };
  ASSERT_TRUE(waitUntil([&] { return namesShown("Eve"); })) << status->segments().join(QLatin1Char('|')).toStdString();

  // The dialog was a window of its own; the keys go to the main one again.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // Saving the dialog once made two undo steps. The first undo clears the alias, "Eve|Scout|Eve"
  // to "Eve||Eve", and the second restores the name in both tables, "Ada||Ada". Each result is
  // awaited before the next key is sent.
  QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(waitUntil([&] { return stored(id) == QLatin1String("Eve||Eve"); }));
  QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(waitUntil([&] { return stored(id) == QLatin1String("Ada||Ada"); }));
  ASSERT_TRUE(waitUntil([&] {
    auto* row = find<ExplorerRow>(QStringLiteral("explorer-row-") + id);
    return row != nullptr && row->text() == QLatin1String("Ada") && cardName() == QLatin1String("Ada");
  }));
  ASSERT_TRUE(waitUntil([&] { return namesShown("Ada"); })) << status->segments().join(QLatin1Char('|')).toStdString();

  click(QStringLiteral("workspace-section-Wardrobe"));
  click(QStringLiteral("lock-Face Lock"));
  // Only applied entries are counted, so the two undone edits must not be among them. The count
  // has to be exactly 1.
  ASSERT_TRUE(waitUntil([&] {
    return shell(QStringLiteral("SELECT COUNT(*) FROM command_history_entries WHERE label = "
                                "'Update Character Identity' AND status = 'applied';")) == QLatin1String("1");
  }));

  // A portrait chosen, then a failing import that keeps it.
  const QString portrait = m_root.path() + QStringLiteral("/in/portrait.png");
  // QImage::save does not create directories, so the folder has to exist first.
  QDir().mkpath(QFileInfo(portrait).path());
  QImage picture(30, 40, QImage::Format_RGB32);
  picture.fill(Qt::darkRed);
  picture.save(portrait);
  // The answer is set before the click, because the import asks for a file as soon as it starts.
  dialogs->answer(portrait);
  click(QStringLiteral("portrait-import"));
  ASSERT_TRUE(waitUntil([&] { return notice() == QLatin1String("Portrait updated."); }));
  ASSERT_TRUE(waitUntil([&] {
    auto* image = find<CharacterImageBox>(QStringLiteral("portrait-image"));
    return image != nullptr && image->showsImage();
  }));
  // The fake is shared with the running project, so the next import fails with this text, which
  // the notice repeats after its own prefix.
  importer->failure = QStringLiteral("disk full");
  dialogs->answer(portrait);
  click(QStringLiteral("portrait-import"));
  ASSERT_TRUE(waitUntil([&] { return notice() == QLatin1String("Portrait import failed: disk full"); }));
  EXPECT_EQ(shell(QStringLiteral("SELECT thumbnail_path FROM assets WHERE id = '%1';").arg(id)), portrait);

  // A character without a profile row: the switch says why nothing changed.
  click(QStringLiteral("explorer-row-") + bare);
  // The section is not clicked again for Bo, so this step relies on Wardrobe staying open when
  // another character is selected.
  click(QStringLiteral("lock-Face Lock"));
  ASSERT_TRUE(waitUntil([&] {
    return notice() == QLatin1String("Identity update failed: Character identity profile not found");
  }));
}

}  // namespace
}  // namespace zelk::testing
