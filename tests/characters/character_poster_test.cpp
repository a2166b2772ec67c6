// The character poster in the workspace's "Overview": core fields through
// identity commands, poster texts and images into the poster document, the
// portrait through the host and the asset row.
#include "character_session_fixture.h"
#include "features/character/presentation/character_poster.h"
#include "features/character/presentation/character_workspace_screen.h"
#include "features/poster/application/poster_providers.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "features/poster/presentation/poster_stack.h"
#include "features/poster/presentation/poster_swatch.h"
#include "features/poster/presentation/poster_text.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_unsaved_field.h"
#include "support/fake_file_dialogs.h"
#include "support/fold_write_hold.h"
#include "support/temp_folders.h"

#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace zelk::testing {
namespace {

// Drives a character's poster inside the workspace screen of a freshly opened project and checks
// each edit in the widget and in the place that stores it. Name, height and age edits end up as
// commands on the character's row, other texts and images in the poster document, and the portrait
// in the asset row. Tests open the project with the fakes, create a character and then show its
// poster. Edits finish asynchronously, so a test commits, waits for the widget or the notice to
// change, and then reads the database or document.
class CharacterPosterTest : public CharacterSessionTest {
 protected:
  // The fakes are handed over as the project opens, cast to the interface types the providers
  // hold. The fixture keeps its own pointers to the same objects, so an answer set later in a test
  // still reaches the code under test.
  void openWithFakes() {
    openNewProject({fileDialogsProvider.overrideWithValue(std::shared_ptr<FileDialogs>(dialogs)),
                    characterPortraitImporterProvider.overrideWithValue(
                        std::shared_ptr<CharacterPortraitImporter>(importer))});
  }

  // The view and its poster appear some time after the screen is hosted, so the wait asks for
  // both. On a timeout the expectation fails but the function still returns, possibly with null.
  CharacterPosterView* showPoster(const QString& id) {
    auto* screen = new CharacterWorkspaceScreen(*container, id, QStringLiteral("Overview"));
    host(screen, 1400, 900);
    CharacterPosterView* view = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      view = screen->findChild<CharacterPosterView*>(QStringLiteral("character-overview-poster"));
      return view != nullptr && view->poster() != nullptr;
    }));
    drainEvents();
    return view;
  }

  // The sheet lies in the canvas's graphics proxy, outside the window's tree.
  template <typename T>
  static T* in(CharacterPosterView* view, const QString& name) {
    // Gives null when no child has this name or when the child is of another type, so a test can
    // also use it to show that a widget is absent.
    return view->poster()->stack()->findChild<T*>(name);
  }

  // Types a text the way a user would and ends the edit. A single-line input commits on Return. In
  // a multi-line one Return would only add a line, so moving the focus away ends the edit instead.
  // The save may still be running on return, which is why callers wait for its result.
  static void commit(PosterText* text, const QString& typed) {
    text->startEditing();
    if (auto* line = qobject_cast<QLineEdit*>(text->editor())) {
      line->setText(typed);
      QTest::keyClick(line, Qt::Key_Return);
    } else {
      auto* lines = qobject_cast<QPlainTextEdit*>(text->editor());
      lines->setPlainText(typed);
      lines->clearFocus();
      text->setFocus();
    }
    drainEvents();
  }

  // Counts the whole project's history, so tests compare against an earlier count or expect zero.
  int commandCount() { return shell(QStringLiteral("SELECT count(*) FROM command_history_entries;")).toInt(); }

  // Asks the store, not the widget, so an expectation on the result shows that the text or image
  // was really saved.
  PosterDocument document(const QString& id) {
    const std::shared_ptr<AssetPosterStore> store = container->read(assetPosterStoreProvider);
    return blockingWait(store->read(id));
  }

  // Writes a real PNG of 40 by 60 pixels. The folder is made first because QImage does not create
  // missing folders when saving.
  static QString image(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QImage picture(40, 60, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    picture.save(path, "PNG");
    return path;
  }

  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
  std::shared_ptr<FakePortraitImporter> importer = std::make_shared<FakePortraitImporter>();
};

TEST_F(CharacterPosterTest, CoreFieldsRunIdentityCommandsAndRefusalsAreNotices) {
  openWithFakes();
  const QString id = createCharacter(QStringLiteral("Ada"));
  CharacterPosterView* view = showPoster(id);
  auto* height = in<PosterText>(view, QStringLiteral("poster-core-height"));
  ASSERT_NE(height, nullptr);

  // The unit may be typed without a space: "180cm" becomes the value "180 cm", is shown as "180
  // CM" and is stored as the number 180.
  commit(height, QStringLiteral("180cm"));
  ASSERT_TRUE(waitUntil([&] { return height->value() == QStringLiteral("180 cm"); }));
  EXPECT_EQ(height->shownText(), QStringLiteral("180 CM"));
  EXPECT_EQ(character(id).heightCm, 180.0);
  // SQLite lets a column hold values of several types, so the type is checked along with the
  // number: a real, not the typed text.
  EXPECT_EQ(shell(QStringLiteral("SELECT typeof(height_cm) || ':' || height_cm FROM characters;")),
            QStringLiteral("real:180.0"));

  // An empty input clears the field: the value is empty, the sheet shows a dash and the model has
  // no height.
  commit(height, QString());
  ASSERT_TRUE(waitUntil([&] { return height->value().isEmpty(); }));
  EXPECT_EQ(height->shownText(), QStringLiteral("\u2014"));
  EXPECT_EQ(character(id).heightCm, std::nullopt);

  // A refused input: the message in the window's notice host, no command.
  const int before = commandCount();
  commit(height, QStringLiteral("tall"));
  ASSERT_TRUE(waitUntil([&] { return !notice().isEmpty(); }));
  EXPECT_EQ(notice(), QStringLiteral("Height must be a number in cm."));
  // 12.5 is a number, so this is refused for not being whole. The wait compares the full message
  // because the height's notice is still showing and a check for any notice would pass at once.
  commit(in<PosterText>(view, QStringLiteral("poster-core-age")), QStringLiteral("12.5"));
  ASSERT_TRUE(waitUntil([&] { return notice() == QStringLiteral("Age must be a whole number."); }));
  EXPECT_EQ(commandCount(), before);

  // The current name with spaces around it runs nothing; a new one renames.
  auto* name = in<PosterText>(view, QStringLiteral("poster-core-name"));
  commit(name, QStringLiteral("  Ada  "));
  // There is no change to wait for here, so pending events are run to give a wrongly started
  // command the chance to show up in the count.
  drainEvents();
  EXPECT_EQ(commandCount(), before);
  commit(name, QStringLiteral("Eve"));
  ASSERT_TRUE(waitUntil([&] { return name->value() == QStringLiteral("Eve"); }));
  EXPECT_EQ(commandCount(), before + 1);
  // The highest rowid is the newest entry, the one the rename just added.
  EXPECT_EQ(shell(QStringLiteral("SELECT command_type FROM command_history_entries ORDER BY rowid DESC LIMIT 1;")),
            QStringLiteral("character.rename"));
  // The undo goes through the command bus and not through the poster, so the name widget has to
  // follow a change it did not make.
  blockingWait(bus().undo());
  ASSERT_TRUE(waitUntil([&] { return name->value() == QStringLiteral("Ada"); }));
  EXPECT_EQ(character(id).displayName, QStringLiteral("Ada"));
}

TEST_F(CharacterPosterTest, PosterTextsGoToThePosterDocument) {
  openWithFakes();
  const QString id = createCharacter(QStringLiteral("Ada"));
  CharacterPosterView* view = showPoster(id);
  // "HAIR" is the label of a swatch nobody has edited. It comes from the poster itself, as the
  // document has no key for it yet.
  auto* swatch = in<PosterSwatch>(view, QStringLiteral("poster-swatch-palette.1"));
  ASSERT_NE(swatch, nullptr);
  EXPECT_EQ(swatch->labelText()->value(), QStringLiteral("HAIR"));

  // Committing the shown value raises nothing: no key, no file.
  commit(swatch->labelText(), QStringLiteral("HAIR"));
  drainEvents();
  EXPECT_FALSE(QFile::exists(container->read(assetPosterStoreProvider)->documentFile(id)));

  commit(swatch->labelText(), QStringLiteral("Mane"));
  ASSERT_TRUE(waitUntil([&] { return swatch->labelText()->value() == QStringLiteral("Mane"); }));
  EXPECT_EQ(document(id).field(QStringLiteral("palette.1.label")), QStringLiteral("Mane"));
  commit(swatch->colourText(), QStringLiteral("#AA3300"));
  // The typed hex text is parsed into a colour: AA, 33 and 00 are red 170, green 51 and blue 0.
  ASSERT_TRUE(waitUntil([&] { return swatch->colour() == QColor(0xAA, 0x33, 0x00); }));
  auto* role = in<PosterText>(view, QStringLiteral("poster-text-role"));
  commit(role, QStringLiteral("Spy"));
  // Capitals are a matter of display: the sheet shows "SPY" while the document checked below holds
  // "Spy".
  ASSERT_TRUE(waitUntil([&] { return role->shownText() == QStringLiteral("SPY"); }));

  // Clearing a label removes its key instead of storing an empty text, so the swatch falls back to
  // "HAIR". The colour of the same swatch has its own key and stays.
  commit(swatch->labelText(), QString());
  ASSERT_TRUE(waitUntil([&] { return swatch->labelText()->value() == QStringLiteral("HAIR"); }));
  const PosterDocument stored = document(id);
  EXPECT_FALSE(stored.field(QStringLiteral("palette.1.label")));
  EXPECT_EQ(stored.field(QStringLiteral("palette.1.hex")), QStringLiteral("#AA3300"));
  EXPECT_EQ(stored.field(QStringLiteral("role")), QStringLiteral("Spy"));
  // Poster texts are no commands.
  EXPECT_EQ(commandCount(), 0);
}

// A text of the sheet whose save fails or is refused keeps what was typed,
// marked "Not saved", and the notice says why; a later save clears the mark.
TEST_F(CharacterPosterTest, ATextWhoseSaveFailsKeepsWhatWasTypedMarkedNotSaved) {
  openWithFakes();
  const QString id = createCharacter(QStringLiteral("Ada"));
  CharacterPosterView* view = showPoster(id);
  const QString posterFolder = container->read(assetPosterStoreProvider)->posterDirectory(id);
  // Makes any update of a character fail with a known message. As a temporary trigger it belongs
  // to the connection and is not written into the project file.
  const auto refuseUpdates = [this] {
    session()->database().execute(QStringLiteral(
        "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON characters BEGIN SELECT RAISE(ABORT, 'disk is busy'); END;"));
  };
  const auto allowUpdates = [this] { session()->database().execute(QStringLiteral("DROP TRIGGER temp.refuse;")); };
  // Each case names a field, an input that cannot be saved, how to cause and lift the failure, and
  // an input that succeeds afterwards. The height needs no outside failure, since "tall" is
  // refused for what it is; its retry is therefore another text, "181cm".
  const struct Case {
    const char* field;
    const char* typed;
    const char* notice;  // how the notice starts
    std::function<void()> refuse;
    std::function<void()> allow;
    const char* retried;  // committed once the save can succeed
  } cases[] = {
      {"poster-core-name", "Eve", "Identity update failed: ", refuseUpdates, allowUpdates, "Eve"},
      {"poster-core-height", "tall", "Height must be a number in cm.", [] {}, [] {}, "181cm"},
      // The poster's folder is taken by a file, so its document cannot be written.
      {"poster-text-role", "Spy", "Could not save the poster: ",
       [&] { writeTextFile(posterFolder, "in the way"); }, [&] { QFile::remove(posterFolder); }, "Spy"},
  };
  // The cases share one poster. Each ends with a successful save, so the next one starts without a
  // failure left behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    auto* text = in<PosterText>(view, QString::fromLatin1(c.field));
    ASSERT_NE(text, nullptr);
    const QString stored = text->value();
    // Clears the last case's message, so that the notice read below belongs to this one.
    notices->show(QString());
    c.refuse();
    commit(text, QString::fromLatin1(c.typed));
    ASSERT_TRUE(waitUntil([&] { return notice().startsWith(QString::fromLatin1(c.notice)); })) << notice().toStdString();
    ASSERT_TRUE(waitUntil([&] { return text->isUnsaved(); }));
    drainEvents();
    EXPECT_TRUE(isFieldUnsaved(text));
    EXPECT_EQ(text->toolTip(), QStringLiteral("Not saved"));
    // Compared without regard to case because the sheet may show capitals: "tall" can appear as
    // "TALL".
    EXPECT_EQ(text->shownText().toLower(), QString::fromLatin1(c.typed).toLower());
    // The typed text is only shown; the value stays at what was last stored until a save succeeds.
    EXPECT_EQ(text->value(), stored);
    // Edited again, the input starts from what was typed.
    text->startEditing();
    auto* line = qobject_cast<QLineEdit*>(text->editor());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QString::fromLatin1(c.typed));
    QTest::keyClick(line, Qt::Key_Escape);

    c.allow();
    commit(text, QString::fromLatin1(c.retried));
    ASSERT_TRUE(waitUntil([&] { return !text->isUnsaved(); }));
    EXPECT_FALSE(isFieldUnsaved(text));
    EXPECT_NE(text->value(), stored);
  }
  // The retries reached both stores: name and height the character's row, the role the poster
  // document.
  EXPECT_EQ(character(id).displayName, QStringLiteral("Eve"));
  EXPECT_EQ(character(id).heightCm, 181.0);
  EXPECT_EQ(document(id).field(QStringLiteral("role")), QStringLiteral("Spy"));
}

// A refused text outlives its poster with the project; the poster shown
// again shows it marked "Not saved", as it was, until a save stores it.
TEST_F(CharacterPosterTest, ARefusedTextShownAgainKeepsItsNotSavedMark) {
  openWithFakes();
  const QString id = createCharacter(QStringLiteral("Ada"));
  CharacterPosterView* view = showPoster(id);
  const QString posterFolder = container->read(assetPosterStoreProvider)->posterDirectory(id);
  // A plain file now sits where the poster's folder has to be, so the document cannot be written
  // until it is removed.
  writeTextFile(posterFolder, "in the way");
  auto* text = in<PosterText>(view, QStringLiteral("poster-text-role"));
  ASSERT_NE(text, nullptr);
  commit(text, QStringLiteral("Spy"));
  ASSERT_TRUE(waitUntil([&] { return text->isUnsaved(); }));

  // Destroys the shown poster with its window. Pointers into the old sheet are dead from here on,
  // which is why the view and the text are both looked up again.
  window.reset();
  drainEvents();
  view = showPoster(id);
  text = in<PosterText>(view, QStringLiteral("poster-text-role"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->shownText().toLower(), QStringLiteral("spy"));
  EXPECT_TRUE(text->isUnsaved());
  EXPECT_TRUE(isFieldUnsaved(text));
  EXPECT_EQ(text->toolTip(), QStringLiteral("Not saved"));

  // Refreshed from the project while still refused, the mark stays.
  container->invalidate(posterDocumentProvider(id));
  drainEvents();
  EXPECT_TRUE(text->isUnsaved());

  QFile::remove(posterFolder);
  // A different text from the refused "Spy", so finding "Scout" in the document proves that this
  // save went through and not a late retry of the old one.
  commit(text, QStringLiteral("Scout"));
  ASSERT_TRUE(waitUntil([&] { return !text->isUnsaved(); }));
  EXPECT_FALSE(isFieldUnsaved(text));
  EXPECT_EQ(document(id).field(QStringLiteral("role")), QStringLiteral("Scout"));
  drainEvents();
  EXPECT_FALSE(text->isUnsaved()) << "the project no longer holds the refused text";
}

TEST_F(CharacterPosterTest, ThePortraitGoesThroughTheHostAndTheAssetRow) {
  openWithFakes();
  const QString id = createCharacter(QStringLiteral("Ada"));
  CharacterPosterView* view = showPoster(id);
  auto* portrait = in<PosterImageSlot>(view, QStringLiteral("poster-slot-portrait"));
  ASSERT_NE(portrait, nullptr);

  // The answer must be set before the click, because the click is what opens the file dialog.
  const QString file = image(m_root.path() + QStringLiteral("/in/portrait.png"));
  dialogs->answer(file);
  QTest::mouseClick(portrait, Qt::LeftButton, {}, portrait->rect().center());
  // With the fake importer the slot ends up with the path of the chosen file itself, and the asset
  // row holds the same path.
  ASSERT_TRUE(waitUntil([&] { return portrait->imagePath() == file; }));
  ASSERT_EQ(dialogs->fileRequests.size(), 1U);
  EXPECT_EQ(shell(QStringLiteral("SELECT thumbnail_path FROM assets;")), file);
  // The portrait lives in the asset row, so no poster document has been written.
  EXPECT_FALSE(QFile::exists(container->read(assetPosterStoreProvider)->documentFile(id)));

  // A failing clear says so and keeps the portrait.
  session()->database().execute(QStringLiteral(
      "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON assets BEGIN SELECT RAISE(ABORT, 'disk is busy'); END;"));
  ASSERT_TRUE(waitUntil([&] { return portrait->findChild<QToolButton*>("poster-slot-clear-portrait") != nullptr; }));
  portrait->findChild<QToolButton*>("poster-slot-clear-portrait")->click();
  ASSERT_TRUE(waitUntil([&] { return !notice().isEmpty(); }));
  EXPECT_TRUE(notice().startsWith(QStringLiteral("Portrait update failed: ")));
  EXPECT_TRUE(notice().contains(QStringLiteral("disk is busy")));
  EXPECT_EQ(shell(QStringLiteral("SELECT thumbnail_path FROM assets;")), file);

  // Lifts the failure so that the next clear has nothing but the held write in its way.
  session()->database().execute(QStringLiteral("DROP TRIGGER temp.refuse;"));
  {
    // A write of the fold holding the gate keeps the clear waiting, not the
    // window.
    testing::FoldWriteHold fold(session()->database());
    portrait->findChild<QToolButton*>("poster-slot-clear-portrait")->click();
    // A click runs its handlers before it returns. The hold still being in place here shows that
    // the clear did not sit waiting for it.
    EXPECT_TRUE(fold.holding()) << "the clear held the window until the fold's write ended";
    EXPECT_EQ(shell(QStringLiteral("SELECT thumbnail_path FROM assets;")), file);
    fold.release();
  }
  ASSERT_TRUE(waitUntil([&] { return !portrait->imagePath(); }));
  // The coalesce turns a NULL path into "none", which tells it apart from an empty text.
  EXPECT_EQ(shell(QStringLiteral("SELECT coalesce(thumbnail_path, 'none') FROM assets;")), QStringLiteral("none"));
  // Clearing forgets the path but leaves the picture on disk.
  EXPECT_TRUE(QFile::exists(file));
  EXPECT_FALSE(QFile::exists(container->read(assetPosterStoreProvider)->documentFile(id)));

  // Any other slot imports into the poster document.
  dialogs->answer(image(m_root.path() + QStringLiteral("/in/emblem.png")));
  auto* emblem = in<PosterImageSlot>(view, QStringLiteral("poster-slot-emblem"));
  QTest::mouseClick(emblem, Qt::LeftButton, {}, emblem->rect().center());
  ASSERT_TRUE(waitUntil([&] { return emblem->imagePath().has_value(); }));
  EXPECT_EQ(document(id).image(QStringLiteral("emblem")), emblem->imagePath());
  EXPECT_FALSE(document(id).image(QStringLiteral("portrait")));
}

TEST_F(CharacterPosterTest, ANewCharacterShowsItsPlaceholdersAndForeignSlotsStay) {
  openWithFakes();
  const QString id = createCharacter(QStringLiteral("Ada"));
  const std::shared_ptr<AssetPosterStore> store = container->read(assetPosterStoreProvider);
  // The sheet has no slot called "banner". Its image is put into the document before the poster
  // opens, to see whether a later save keeps it.
  blockingWait(store->importImage(id, QStringLiteral("banner"), image(m_root.path() + QStringLiteral("/in/b.png"))));
  CharacterPosterView* view = showPoster(id);
  auto* alias = in<PosterText>(view, QStringLiteral("poster-core-alias"));
  EXPECT_EQ(alias->shownText(), QStringLiteral("TITLE OR ALIAS"));
  // The separator ends the caption, as a new character has nothing to show after the name.
  EXPECT_EQ(in<PosterLabel>(view, QStringLiteral("poster-silhouette-caption"))->text(),
            QStringLiteral("ADA  \u00B7  "));
  EXPECT_EQ(view->poster()->stack()->findChildren<PosterImageSlot*>().size(), 19);
  EXPECT_EQ(in<PosterImageSlot>(view, QStringLiteral("poster-slot-banner")), nullptr);

  // Saving one text must carry over the keys the sheet does not know, so the banner has to survive
  // this write.
  commit(in<PosterText>(view, QStringLiteral("poster-text-tagline.footer")), QStringLiteral("The end"));
  ASSERT_TRUE(waitUntil([&] { return document(id).field(QStringLiteral("tagline.footer")).has_value(); }));
  EXPECT_TRUE(document(id).image(QStringLiteral("banner")).has_value());
}

}  // namespace
}  // namespace zelk::testing
