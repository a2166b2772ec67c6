// The character workspace over an open project: what each section shows at
// each width and text scale, the references and portrait cards, and the
// flows that change the character from there.
#include "character_session_fixture.h"
#include "design_system/zelk_text_scale.h"
#include "features/character/presentation/character_design_sheet_layout.h"
#include "features/character/presentation/character_image_box.h"
#include "features/character/presentation/character_image_cards.h"
#include "features/character/presentation/character_portrait_card.h"
#include "features/character/presentation/character_references_card.h"
#include "features/character/presentation/character_workspace_screen.h"
#include "shared/widgets/themed_label.h"
#include "support/fake_file_dialogs.h"

#include <QCheckBox>
#include <qcoro/qcorotimer.h>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk::testing {
namespace {

// Hosts the workspace or one of its cards in a window. The fakes for file dialogs and portrait
// import are held here as well as by the container, so a test can set the next answer or failure
// while the screen is already open.
class CharacterWorkspaceScreenTest : public CharacterSessionTest {
 protected:
  // The text scale is set for the whole process, so without this reset a test that enlarged it
  // would change the layout seen by the tests after it.
  void TearDown() override { setZelkTextScale(1.0); }

  // The explicit casts to the base type give the providers the pointer type they hold, while the
  // fixture's own pointers keep the fake type and its controls.
  void openWithFakes() {
    openNewProject({fileDialogsProvider.overrideWithValue(std::shared_ptr<FileDialogs>(dialogs)),
                    characterPortraitImporterProvider.overrideWithValue(
                        std::shared_ptr<CharacterPortraitImporter>(importer))});
  }

  // Returns a screen that has finished loading. The missing loading widget is not enough by
  // itself, since that also holds before it has been created, so the wait also asks for content: a
  // scroll area or the overview poster. The final drainEvents() lets pending layout work settle
  // before the caller measures.
  CharacterWorkspaceScreen* showScreen(const QString& id, const QString& section, int width) {
    auto* screen = new CharacterWorkspaceScreen(*container, id, section);
    host(screen, width, 900);
    EXPECT_TRUE(waitUntil([&] { return screen->findChild<QWidget*>(QStringLiteral("character-workspace-loading")) == nullptr &&
                                       (screen->findChild<QScrollArea*>() != nullptr ||
                                        screen->findChild<QWidget*>(QStringLiteral("character-overview-poster")) != nullptr); }));
    drainEvents();
    return screen;
  }

  // Returns those of the names that have a visible widget under root, once each and in the order
  // of the names given, so expected lists must follow that order.
  QStringList present(QWidget* root, const QStringList& names) {
    QStringList found;
    for (const QString& name : names) {
      for (QWidget* widget : root->findChildren<QWidget*>(name)) {
        // isVisibleTo() asks whether the widget would show if root did, so a card scrolled out of
        // view still counts and one hidden explicitly does not. The search goes on past a hidden
        // widget, because another may carry the same name.
        if (widget->isVisibleTo(root)) {
          found << name;
          break;
        }
      }
    }
    return found;
  }

  // Writes a small picture and returns its path, so that a call can stand directly as an argument.
  // The folder is made first because QImage::save() does not create missing directories.
  static QString image(const QString& path, const char* format = "PNG") {
    QDir().mkpath(QFileInfo(path).path());
    QImage picture(40, 60, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    picture.save(path, format);
    return path;
  }

  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
  std::shared_ptr<FakePortraitImporter> importer = std::make_shared<FakePortraitImporter>();
};

TEST_F(CharacterWorkspaceScreenTest, EachSectionShowsItsCardsAtEachWidthAndTextScale) {
  // The screen's limit lies at 820 and is inclusive. It takes fractions, so 819.5 is not rounded
  // up to wide.
  EXPECT_TRUE(CharacterWorkspaceScreen::isWideWidth(820));
  EXPECT_FALSE(CharacterWorkspaceScreen::isWideWidth(819.5));
  // The design sheet has a limit of its own that depends on the text scale: 814 is narrow at 1.0,
  // 1184 is wide at 1.5, and at 1.6 even 5000 stays narrow.
  EXPECT_FALSE(characterDesignSheetIsWide(814, 1.0));
  EXPECT_TRUE(characterDesignSheetIsWide(1184, 1.5));
  EXPECT_FALSE(characterDesignSheetIsWide(5000, 1.6));

  openWithFakes();
  const QString id = createCharacter(QStringLiteral("Ada"));
  const QStringList names{"character-overview-poster", "character-identity-design-sheet", "character-identity-card",
                          "identity-preservation-card", "references-card", "close-up-card",
                          "character-unavailable-section", "character-scope-card", "character-notes-card"};
  // The two limits act separately. At 819 the sheet section shows the identity card, at 820 the
  // design sheet but in one column, and at 1200 two columns. Scale 1.6 takes 1200 back to one
  // column yet keeps the design sheet. A nullopt in twoColumns means the layout is not checked,
  // not that it is absent.
  const struct {
    const char* section;
    int width;
    double scale;
    QStringList shown;
    std::optional<bool> twoColumns;
  } cases[] = {
      {"Character Sheet", 1200, 1.0, {"character-identity-design-sheet", "references-card", "close-up-card"}, true},
      {"Character Sheet", 820, 1.0, {"character-identity-design-sheet", "references-card", "close-up-card"}, false},
      {"Character Sheet", 819, 1.0, {"character-identity-card", "references-card", "close-up-card"}, false},
      {"Character Sheet", 830, 1.0, {"character-identity-design-sheet", "references-card", "close-up-card"}, false},
      {"Character Sheet", 1200, 1.6, {"character-identity-design-sheet", "references-card", "close-up-card"}, false},
      {"Character Sheet", 1200, 1.5, {"character-identity-design-sheet", "references-card", "close-up-card"}, true},
      {"Profile", 600, 1.0, {"character-overview-poster"}, std::nullopt},
      {"Identity", 1200, 1.0, {"character-overview-poster"}, std::nullopt},
      {"Appearance", 1200, 1.0, {"character-identity-card", "identity-preservation-card"}, true},
      {"Wardrobe", 700, 1.0, {"character-identity-card", "identity-preservation-card"}, false},
      {"Abilities", 1200, 1.0, {"character-identity-card"}, std::nullopt},
      {"Timeline", 1200, 1.0, {"character-unavailable-section"}, std::nullopt},
      {"Relations", 1200, 1.0, {"character-scope-card"}, std::nullopt},
      {"Notes", 1200, 1.0, {"character-notes-card"}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + " " + std::to_string(c.width) + " " + std::to_string(c.scale));
    // Set before the screen is built, so that the first layout already uses the case's scale.
    setZelkTextScale(c.scale);
    CharacterWorkspaceScreen* screen = showScreen(id, QString::fromUtf8(c.section), c.width);
    // The lists must be equal, so a known card that shows up in the wrong section fails as well as
    // a missing one.
    EXPECT_EQ(present(screen, names), c.shown);
    auto* sheet = screen->findChild<CharacterDesignSheetLayout*>();
    if (c.twoColumns) {
      ASSERT_NE(sheet, nullptr);
      EXPECT_EQ(sheet->isTwoColumns(), *c.twoColumns);
    }
    if (QString::fromUtf8(c.section) == QLatin1String("Timeline")) {
      EXPECT_EQ(screen->findChild<ThemedLabel*>(QStringLiteral("character-unavailable-section-text"))->fullText(),
                QStringLiteral("Timeline belum memiliki data khusus untuk karakter ini."));
    }
  }
}

// The sheet builds its parts in later turns: a sheet switched away before
// then gets nothing built into it, and one left to finish has every part
// where a sheet built in one turn had it.
TEST_F(CharacterWorkspaceScreenTest, TheDesignSheetBuildsItsLaterPartsOnlyWhileItExists) {
  QStringList built;
  // Makes a builder that notes its name when it runs. It refers to the list above, which must
  // therefore outlive the sheets, as they call their builders in later turns. The minimum height
  // gives each part a real extent for the position checks below.
  const auto part = [&built](const char* name) -> CharacterDesignSheetLayout::Build {
    return [&built, name] {
      built << QLatin1String(name);
      auto* view = new QWidget;
      view->setObjectName(QLatin1String(name));
      view->setMinimumHeight(60);
      return view;
    };
  };
  // The parameters come in the order identity, turnaround, traits, portrait, close-up, which is
  // neither the order of building nor that of the single column.
  const auto sheet = [&] {
    return new CharacterDesignSheetLayout(part("identity"), part("turnaround"), part("traits"), part("portrait"),
                                          part("close-up"));
  };

  // Two ways to go: deleted directly without having been shown, and shown first and then destroyed
  // along with its parent.
  for (const bool parented : {false, true}) {
    built.clear();
    auto owner = std::make_unique<QWidget>();
    owner->show();
    CharacterDesignSheetLayout* gone = sheet();
    if (parented) {
      gone->setParent(owner.get());
      gone->show();
      // Destroying the parent deletes the sheet too, so the pointer must not be used after this.
      owner.reset();
    } else {
      delete gone;
    }
    // Gives a build still queued for the dead sheet the chance to run; without it the empty list
    // would prove nothing. Since even "identity" is missing, the first part is not built in the
    // constructor or by show() either.
    drainEvents();
    EXPECT_EQ(built, QStringList()) << parented;
  }

  // Columns are listed from left to right and their parts from top to bottom. In the single
  // column, portrait and close-up move up between identity and turnaround.
  const struct {
    int width;
    bool twoColumns;
    std::vector<QStringList> columns;
  } cases[] = {
      {1200, true, {{"identity", "turnaround", "traits"}, {"portrait", "close-up"}}},
      {700, false, {{"identity", "portrait", "close-up", "turnaround", "traits"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    built.clear();
    QWidget frame;
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    CharacterDesignSheetLayout* shown = sheet();
    layout->addWidget(shown);
    // The stretch takes up the spare height, so the sheet is not pulled out to the frame's 900.
    layout->addStretch(1);
    frame.resize(c.width, 900);
    frame.show();
    // Checked before events run again, to show that the build is spread over later turns and not
    // finished within show().
    EXPECT_FALSE(shown->isComplete());
    ASSERT_TRUE(waitUntil([&] { return shown->isComplete(); }));
    drainEvents();
    // The build order is the same at both widths and differs from the order on screen. Equality of
    // the lists also shows that no part was built twice.
    EXPECT_EQ(built, QStringList({"identity", "portrait", "turnaround", "traits", "close-up"}));
    EXPECT_EQ(shown->isTwoColumns(), c.twoColumns);
    // A missing part is reported and then stands as an empty rectangle, so the remaining
    // comparisons can run without a null pointer.
    const auto at = [&](const QString& name) {
      auto* view = shown->findChild<QWidget*>(name);
      EXPECT_TRUE(view != nullptr && view->isVisible()) << name.toStdString();
      return view != nullptr ? view->geometry() : QRect();
    };
    // Starting at -1 lets the first column sit at 0 and still pass the strict comparison, which
    // otherwise demands that a column begins further right than the one before.
    int previousLeft = -1;
    for (const QStringList& column : c.columns) {
      const int left = at(column.front()).left();
      EXPECT_GT(left, previousLeft);
      previousLeft = left;
      for (qsizetype i = 1; i < column.size(); ++i) {
        EXPECT_EQ(at(column[i]).left(), left) << column[i].toStdString();
        // QRect::bottom() is top plus height minus one, so parts may touch but not overlap: one at
        // 0 with height 60 ends at 59, and the next may start at 60.
        EXPECT_LT(at(column[i - 1]).bottom(), at(column[i]).top()) << column[i].toStdString();
      }
    }
  }
}

TEST_F(CharacterWorkspaceScreenTest, TheReferencesCardFillsSlotsAndAddsThroughTheDialogs) {
  openWithFakes();
  const QString id = createCharacter(QStringLiteral("Ada"));
  const QString folder = package.assetsDirectory() + QStringLiteral("/character_references/");
  // Writes the row directly and not through the card, so that type, path and priority can take
  // values the add flow need not produce.
  const auto row = [&](const QString& ref, const QString& type, const QString& path, int priority) {
    session()->database().execute(QStringLiteral("INSERT INTO character_references (id, character_id, type, "
                                                 "file_path, priority) VALUES (?, ?, ?, ?, ?)"),
                                  {ref, id, type, path, priority});
  };
  // The slots are read straight after construction, with no events run in between, so the
  // constructor has to fill them. With no rows there are still six, without a picture.
  auto card = std::make_unique<ReferencesCard>(*container, id);
  ASSERT_EQ(card->slots().size(), 6u);
  for (const CharacterReferenceSlot& slot : card->slots()) EXPECT_FALSE(slot.imagePath) << slot.label.toStdString();

  // " FACE " lands in the Face slot, so the type is matched without regard to case or surrounding
  // spaces.
  row(QStringLiteral("r1"), QStringLiteral(" FACE "), image(folder + "face.png"), 0);
  // Of two references for one slot the lower priority number wins: pose-a with 1 beats pose-b with
  // 2, although it was inserted later.
  row(QStringLiteral("r2"), QStringLiteral("Pose"), image(folder + "pose-b.png"), 2);
  row(QStringLiteral("r3"), QStringLiteral("Pose"), image(folder + "pose-a.png"), 1);
  // The row exists but its file does not, so the slot must stay empty and not point at a missing
  // picture.
  row(QStringLiteral("r4"), QStringLiteral("Hair"), folder + "gone.png", 0);
  // Stored by a package kept elsewhere: read as this package's file.
  row(QStringLiteral("r5"), QStringLiteral("Outfit"), "/old/place/assets/character_references/outfit.png", 0);
  image(folder + "outfit.png");
  // A new card is needed because rows written directly to the database reach the slots when they
  // are read again.
  card = std::make_unique<ReferencesCard>(*container, id);
  const auto pathOf = [&](int slot) {
    const auto& path = card->slots()[static_cast<std::size_t>(slot)].imagePath;
    return path ? QFileInfo(*path).fileName() : QStringLiteral("-");
  };
  EXPECT_EQ(QStringList({pathOf(0), pathOf(1), pathOf(2), pathOf(3), pathOf(4), pathOf(5)}),
            QStringList({"face.png", "-", "-", "outfit.png", "pose-a.png", "-"}));

  // A cancelled slot dialog, then a cancelled file dialog, change nothing.
  host(card.release(), 700, 400);
  auto* shown = window->findChild<ReferencesCard*>();
  // Waits for the slot dialog and answers it; an empty label cancels it. The member dialog() is
  // called through this because the local variable hides its name.
  const auto chooseSlot = [&](const QString& label) {
    QDialog* dialog = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (dialog = this->dialog(QStringLiteral("reference-slot-dialog"))) != nullptr; }));
    if (label.isEmpty()) {
      dialog->reject();
    } else {
      dialog->findChild<QPushButton*>(QStringLiteral("reference-slot-option-") + label)->click();
    }
  };
  bool done = false;
  const auto run = [&] {
    done = false;
    // The lambda captures nothing and takes its pointers as arguments, since arguments are copied
    // into the coroutine's frame. Captures would live in the temporary lambda, which is gone by
    // the time the coroutine resumes.
    async::launch([](ReferencesCard* c, bool* d) -> QCoro::Task<void> {
      co_await c->addReference();
      *d = true;
    }(shown, &done));
  };
  run();
  chooseSlot(QString());
  ASSERT_TRUE(waitUntil([&] { return done; }));
  // A nullopt answer is the user closing the file dialog. It is set before run(), so it is ready
  // when the card asks.
  dialogs->answer(std::nullopt);
  run();
  chooseSlot(QStringLiteral("Full Body"));
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_EQ(notice(), QString());
  EXPECT_FALSE(shown->slots()[2].imagePath);

  // The picture lies outside the package's references folder. The same card shows it in slot 2
  // afterwards, with the .jpg ending kept.
  dialogs->answer(image(m_root.path() + QStringLiteral("/chosen/body.jpg"), "JPG"));
  run();
  chooseSlot(QStringLiteral("Full Body"));
  ASSERT_TRUE(waitUntil([&] { return done; }));
  ASSERT_TRUE(shown->slots()[2].imagePath.has_value());
  EXPECT_TRUE(shown->slots()[2].imagePath->endsWith(QStringLiteral(".jpg")));
  EXPECT_EQ(notice(), QStringLiteral("Reference added."));
  EXPECT_EQ(dialogs->fileRequests.back().front().extensions,
            QStringList({"png", "jpg", "jpeg", "webp", "gif"}));
}

// References that cannot be read are a failure with Retry, not six empty
// slots inviting the user to add them again.
TEST_F(CharacterWorkspaceScreenTest, UnreadableReferencesShowAFailureAndRetryReadsThem) {
  openWithFakes();
  const QString id = createCharacter(QStringLiteral("Ada"));
  const QString folder = package.assetsDirectory() + QStringLiteral("/character_references/");
  session()->database().execute(QStringLiteral("INSERT INTO character_references (id, character_id, type, file_path, "
                                               "priority) VALUES ('r1', ?, 'Face', ?, 0)"),
                                {id, image(folder + "face.png")});
  // Renaming the table makes the read fail while the row stays intact, so that Retry has something
  // to find once the name is back.
  session()->database().execute(QStringLiteral("ALTER TABLE character_references RENAME TO character_references_away"),
                                {});
  ReferencesCard card(*container, id);
  card.show();
  drainEvents();
  // This pointer is used again after Retry, so the card has to hide the failure widget and not
  // delete it.
  auto* failure = card.findChild<QWidget*>(QStringLiteral("references-error"));
  ASSERT_NE(failure, nullptr);
  EXPECT_TRUE(failure->isVisible());
  EXPECT_TRUE(card.slots().empty());
  EXPECT_EQ(card.findChild<QWidget*>(QStringLiteral("reference-slot-Face")), nullptr);
  // Just the beginning is compared, because the rest is the text of the underlying error.
  EXPECT_TRUE(card.findChild<QLabel*>(QStringLiteral("references-error-message"))
                  ->text()
                  .startsWith(QStringLiteral("References could not be read: ")));

  session()->database().execute(QStringLiteral("ALTER TABLE character_references_away RENAME TO character_references"),
                                {});
  card.findChild<QPushButton*>(QStringLiteral("references-error-retry"))->click();
  drainEvents();
  EXPECT_FALSE(failure->isVisible());
  ASSERT_EQ(card.slots().size(), 6u);
  ASSERT_TRUE(card.slots()[0].imagePath.has_value());
  EXPECT_EQ(QFileInfo(*card.slots()[0].imagePath).fileName(), QStringLiteral("face.png"));
}

TEST_F(CharacterWorkspaceScreenTest, WithoutAProjectTheReferencesCardOffersNoPlus) {
  package = createPackage();
  restartWithCharacters();
  ReferencesCard card(*container, QStringLiteral("c1"));
  card.show();
  drainEvents();
  // The button exists but is hidden. The card itself is shown, so isVisible() is not false merely
  // because of its parent.
  EXPECT_FALSE(card.findChild<QToolButton*>(QStringLiteral("references-add"))->isVisible());
  EXPECT_EQ(card.slots().size(), 6u);
}

TEST_F(CharacterWorkspaceScreenTest, ThePortraitCardFollowsItsFile) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // folder.
  const QString folder = QDir::tempPath() + QStringLiteral("/zelk-portrait-") + QString::number(QCoreApplication::applicationPid());
  const QString good = image(folder + QStringLiteral("/good.png"));
  const QString broken = folder + QStringLiteral("/broken.png");
  QFile junk(broken);
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not an image");
  junk.close();
  // The tooltip follows the stored path and the expand button follows the file. A removed file
  // therefore says "Replace Portrait" without expand, while a file that exists but cannot be
  // decoded keeps expand and shows the unavailable view.
  const struct {
    const char* name;
    std::optional<QString> path;
    QString tooltip;
    bool expand;
    QString shown;
  } cases[] = {
      {"none", std::nullopt, "Add Portrait", false, "portrait-none"},
      {"a removed file", folder + "/removed.png", "Replace Portrait", false, "portrait-none"},
      {"an image", good, "Replace Portrait", true, "portrait-image"},
      {"an undecodable file", broken, "Replace Portrait", true, "portrait-unavailable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host(new CharacterPortraitCard(c.path, {}), 300, 500);
    EXPECT_EQ(find<QToolButton>(QStringLiteral("portrait-import"))->toolTip(), c.tooltip);
    EXPECT_EQ(find(QStringLiteral("portrait-expand")) != nullptr, c.expand);
    // The picture may arrive some turns later, so an image box must also report that it shows one.
    // For the other views the cast gives null and being visible is enough.
    EXPECT_TRUE(waitUntil([&] {
      QWidget* widget = find(c.shown);
      auto* image = qobject_cast<CharacterImageBox*>(widget);
      return widget != nullptr && widget->isVisible() && (image == nullptr || image->showsImage());
    }));
  }
  QDir(folder).removeRecursively();

  // The column count changes exactly at 440: two below it, four from there on. Resizing the same
  // card shows that it adapts without being rebuilt.
  host(new TurnaroundCard({}), 439, 600);
  EXPECT_EQ(window->findChild<TurnaroundCard*>()->columns(), 2);
  window->resize(440, 600);
  drainEvents();
  EXPECT_EQ(window->findChild<TurnaroundCard*>()->columns(), 4);
}

TEST_F(CharacterWorkspaceScreenTest, LockSwitchesAndThePortraitRunThroughTheProject) {
  openWithFakes();
  const QString id = createCharacter(QStringLiteral("Ada"));
  CharacterWorkspaceScreen* screen = showScreen(id, QStringLiteral("Wardrobe"), 1200);
  ASSERT_TRUE(waitUntil([&] { return screen->findChild<QCheckBox*>(QStringLiteral("lock-Face Lock")) != nullptr; }));
  screen->findChild<QCheckBox*>(QStringLiteral("lock-Face Lock"))->click();
  // The click does not wait for the write, so the test polls the history. One entry shows that the
  // change went through the command history and was recorded once.
  ASSERT_TRUE(waitUntil([&] {
    return shell(QStringLiteral("SELECT COUNT(*) FROM command_history_entries;")) == QLatin1String("1");
  }));
  EXPECT_EQ(shell(QStringLiteral("SELECT label FROM command_history_entries;")),
            QStringLiteral("Update Character Identity"));
  // The switch is looked up again on each try, because the reload may replace the card. It ends
  // unchecked since the face lock is on by default and was clicked once.
  ASSERT_TRUE(waitUntil([&] {
    auto* face = screen->findChild<QCheckBox*>(QStringLiteral("lock-Face Lock"));
    return face != nullptr && !face->isChecked();
  }));

  // Without a profile row the switch says why nothing changed.
  session()->database().execute(QStringLiteral("DELETE FROM character_identity_profiles"));
  screen->findChild<QCheckBox*>(QStringLiteral("lock-Hair Geometry Lock"))->click();
  // The wait ends at the first notice of any kind, so it depends on the successful change above
  // having left none.
  ASSERT_TRUE(waitUntil([&] { return !notice().isEmpty(); }));
  EXPECT_EQ(notice(), QStringLiteral("Identity update failed: Character identity profile not found"));

  // A portrait chosen, then a failing import that keeps it.
  const QString portrait = image(m_root.path() + QStringLiteral("/in/portrait.png"));
  dialogs->answer(portrait);
  blockingWait(screen->importPortrait());
  EXPECT_EQ(notice(), QStringLiteral("Portrait updated."));
  ASSERT_TRUE(waitUntil([&] {
    auto* image = screen->findChild<CharacterImageBox*>(QStringLiteral("portrait-image"));
    return image != nullptr && image->showsImage();
  }));
  // A non-empty failure makes the fake importer fail from here on. The stored path must then still
  // be that of the first portrait.
  importer->failure = QStringLiteral("disk full");
  dialogs->answer(image(m_root.path() + QStringLiteral("/in/other.png")));
  blockingWait(screen->importPortrait());
  EXPECT_EQ(notice(), QStringLiteral("Portrait import failed: disk full"));
  EXPECT_EQ(shell(QStringLiteral("SELECT thumbnail_path FROM assets;")), portrait);
}

// A profile that could not be read is not a blank one: the cards that would
// save it back over the stored profile take no change.
TEST_F(CharacterWorkspaceScreenTest, AProfileThatCouldNotBeReadIsNotSavedOver) {
  openWithFakes();
  const QString id = createCharacter(QStringLiteral("Ada"));
  // Gives the stored row values that a default profile would not have, at least in its notes, so
  // that a save over it would show.
  session()->database().execute(
      QStringLiteral("UPDATE character_identity_profiles SET notes = 'kept', hair_lock = 1, face_lock = 1"));
  session()->database().execute(QStringLiteral("ALTER TABLE character_identity_profiles RENAME TO held_profiles"));
  CharacterWorkspaceScreen* screen = showScreen(id, QStringLiteral("Wardrobe"), 1200);
  ASSERT_TRUE(waitUntil([&] { return screen->findChild<QCheckBox*>(QStringLiteral("lock-Face Lock")) != nullptr; }));
  // A passing failure: the next write finds the row again.
  session()->database().execute(QStringLiteral("ALTER TABLE held_profiles RENAME TO character_identity_profiles"));

  // The table is back before the click, so a save would now succeed and be visible in the row.
  // With the table still away, the save would fail by itself and hide a card that had tried.
  auto* face = screen->findChild<QCheckBox*>(QStringLiteral("lock-Face Lock"));
  EXPECT_FALSE(face->isEnabled());
  // Qt ignores click() on a disabled button, so this repeats what a user could do and the row must
  // come through untouched.
  face->click();
  drainEvents();
  EXPECT_EQ(shell(QStringLiteral("SELECT notes || ' ' || hair_lock || ' ' || face_lock FROM character_identity_profiles;")),
            QStringLiteral("kept 1 1"));
}

// Fails the import a moment after it started.
class SlowFailingImporter final : public CharacterPortraitImporter {
 public:
  QCoro::Task<QString> importFromFile(ProviderContainer&, QString, QString) override {
    // The pause suspends the import long enough for the test to delete the screen. Without it the
    // failure could be reported while the screen still existed.
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    throw StateError(QStringLiteral("disk full"));
  }
};

// The user left the character before the work they asked for failed: the
// window still says so.
TEST_F(CharacterWorkspaceScreenTest, AFailureAfterTheScreenWentReachesTheWindow) {
  openNewProject({fileDialogsProvider.overrideWithValue(std::shared_ptr<FileDialogs>(dialogs)),
                  characterPortraitImporterProvider.overrideWithValue(
                      std::shared_ptr<CharacterPortraitImporter>(std::make_shared<SlowFailingImporter>()))});
  const QString id = createCharacter(QStringLiteral("Ada"));
  CharacterWorkspaceScreen* screen = showScreen(id, QStringLiteral("Overview"), 1200);
  dialogs->answer(image(m_root.path() + QStringLiteral("/in/portrait.png")));
  // A QCoro task starts at once and runs to its first suspension, so the import is under way when
  // the call returns. The task is kept because its end has to be awaited after the screen is gone.
  QCoro::Task<void> import = screen->importPortrait();
  // From here on the running import must not touch the screen; its failure has to reach the window
  // by a route that does not depend on it.
  delete screen;
  // Tasks can be moved but not copied, hence the move. Returning normally also shows that the
  // import handled the error itself instead of passing it on.
  blockingWait(std::move(import));
  EXPECT_EQ(notice(), QStringLiteral("Portrait import failed: disk full"));
}

}  // namespace
}  // namespace zelk::testing
