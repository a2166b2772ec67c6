// The identity cards, the identity dialog's draft, the scope summary and the
// notes card, offscreen and without a project.
#include "core/async/completer.h"
#include "core/async/launch.h"
#include "core/errors.h"
#include "design_system/zelk_unsaved_field.h"
#include "features/character/presentation/character_identity_cards.h"
#include "features/character/presentation/character_identity_dialog.h"
#include "features/character/presentation/character_portrait_viewer.h"
#include "shared/widgets/themed_label.h"
#include "support/async/wait_until.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

// fullText is read instead of text because a label may shorten what it draws. A missing label
// gives a placeholder that matches no expected text.
QString labelText(QWidget* root, const char* name) {
  auto* label = root->findChild<ThemedLabel*>(QString::fromLatin1(name));
  return label != nullptr ? label->fullText() : QStringLiteral("<none>");
}

// Spaces around a number are ignored. An age must be a whole number, so 12.5 gives none, while -3
// is accepted. A height takes a decimal point or an exponent, so 1e2 is 100, but a comma is
// refused. 1e999 overflows, and like inf and nan it gives no height. The name is passed on with
// its spaces.
TEST(CharacterIdentityDraftOf, ReadsAgeAndHeightOnlyAsNumbers) {
  const struct {
    const char* age;
    const char* height;
    std::optional<qint64> wantAge;
    std::optional<double> wantHeight;
  } cases[] = {
      {" 30 ", "180", 30, 180.0},   {"12.5", "1,5", std::nullopt, std::nullopt},
      {"", "1e2", std::nullopt, 100.0}, {"abc", "1e999", std::nullopt, std::nullopt},
      {"-3", "inf", -3, std::nullopt}, {"7", "nan", 7, std::nullopt},
      {"7", " 172.5 ", 7, 172.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.age) + " / " + c.height);
    CharacterIdentityTexts texts;
    texts.name = QStringLiteral(" Ada ");
    texts.age = QString::fromUtf8(c.age);
    texts.height = QString::fromUtf8(c.height);
    const CharacterIdentityDraft draft = characterIdentityDraftOf(texts);
    EXPECT_EQ(draft.age, c.wantAge);
    EXPECT_EQ(draft.height, c.wantHeight);
    EXPECT_EQ(draft.name, QStringLiteral(" Ada "));
  }
}

// The outer optional tells whether the dialog has finished, the inner one whether it gave a draft.
// The result is shared, so it stays alive for the coroutine even if the test returns early.
QCoro::Task<void> editInto(CharacterModel character, std::shared_ptr<std::optional<std::optional<CharacterIdentityDraft>>> out) {
  *out = co_await showCharacterIdentityEditDialog(nullptr, character);
}

TEST(CharacterIdentityDialog, ABlankNameKeepsItOpenAndCancelGivesNoDraft) {
  CharacterModel character;
  character.displayName = QStringLiteral("Ada");
  character.heightCm = 180;
  for (const bool cancel : {false, true}) {
    auto out = std::make_shared<std::optional<std::optional<CharacterIdentityDraft>>>();
    // Launching instead of waiting leaves the test free to work the dialog while the coroutine is
    // suspended on it.
    async::launch(editInto(character, out));
    CharacterIdentityEditDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      // The dialog has no parent, so it is found among the top-level windows. The visibility check
      // passes over one that has been closed but not yet deleted.
      for (QWidget* window : QApplication::topLevelWidgets()) {
        dialog = qobject_cast<CharacterIdentityEditDialog*>(window);
        if (dialog != nullptr && dialog->isVisible()) return true;
      }
      return false;
    }));
    // A height of 180 is shown with one decimal. The field is left alone, so the save at the end
    // also proves that 180.0 is read back as the same number.
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("identity-height"))->text(), QStringLiteral("180.0"));
    dialog->findChild<QLineEdit*>(QStringLiteral("identity-name"))->setText(QStringLiteral("   "));
    dialog->findChild<QPushButton*>(QStringLiteral("identity-save"))->click();
    drainEvents();
    // The name consists of spaces only, so saving must neither close the dialog nor give a draft.
    EXPECT_TRUE(dialog->isVisible());
    dialog->findChild<QLineEdit*>(QStringLiteral("identity-name"))->setText(QStringLiteral("Eve"));
    dialog->findChild<QPushButton*>(cancel ? QStringLiteral("identity-cancel") : QStringLiteral("identity-save"))->click();
    // This waits for the outer optional, which is set for a cancelled dialog too.
    ASSERT_TRUE(waitUntil([&] { return out->has_value(); }));
    if (cancel) {
      EXPECT_FALSE(out->value().has_value());
    } else {
      ASSERT_TRUE(out->value().has_value());
      EXPECT_EQ(out->value()->name, QStringLiteral("Eve"));
      EXPECT_EQ(out->value()->height, 180.0);
    }
  }
}

TEST(CharacterIdentityCards, ShowADashForAnEmptyNameAndFallBackForTheConcept) {
  CharacterIdentityCardTexts texts;
  texts.ageText = QStringLiteral("\u2014");
  // The second argument chooses between the compact card and the design sheet. Without an alias
  // the compact card has no alias label at all, while the sheet falls back to a general word.
  CharacterIdentityCard card(texts, false, {});
  EXPECT_EQ(labelText(&card, "identity-card-name"), QStringLiteral("\u2014"));
  EXPECT_EQ(card.findChild<QWidget*>(QStringLiteral("identity-card-alias")), nullptr);
  CharacterIdentityCard sheet(texts, true, {});
  EXPECT_EQ(labelText(&sheet, "design-sheet-name"), QStringLiteral("\u2014"));
  EXPECT_EQ(labelText(&sheet, "design-sheet-alias"), QStringLiteral("Character"));

  // The first text wins if it is more than spaces, then the second, and each is trimmed. The
  // prompt appears only when both are blank.
  EXPECT_EQ(characterConcept(QStringLiteral(" Born at sea "), QStringLiteral("Bold")), QStringLiteral("Born at sea"));
  EXPECT_EQ(characterConcept(QStringLiteral("   "), QStringLiteral(" Bold ")), QStringLiteral("Bold"));
  EXPECT_EQ(characterConcept(QString(), QStringLiteral(" ")),
            QStringLiteral("Add a biography or personality note to define this character concept."));
  EXPECT_EQ(characterHeightText(180.0), QStringLiteral("180.0 cm"));
  EXPECT_EQ(characterHeightText(std::nullopt), QStringLiteral("\u2014"));
  EXPECT_EQ(characterAgeText(31), QStringLiteral("31"));
}

// The name starts at 36 pixels and may shrink to 20. A short name keeps its size, a longer one
// gets smaller until it fits, and one that is still too wide at 20 is cut.
TEST(CharacterIdentityCards, TheDesignSheetNameShrinksToFitBeforeItIsCut) {
  const struct {
    const char* name;
    QString displayName;
    int width;
    bool smaller;
    bool whole;
  } cases[] = {{"short name, room to spare", QStringLiteral("Ada"), 200, false, true},
               {"shrunk to fit", QStringLiteral("Ilse Varn"), 120, true, true},
               {"cut at the smallest size", QStringLiteral("Ilse Varn of the Salt Roads and Toll Houses"), 120, true,
                false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CharacterIdentityCardTexts texts;
    texts.displayName = c.displayName;
    CharacterIdentityCard sheet(texts, true, {});
    auto* name = sheet.findChild<ThemedLabel*>(QStringLiteral("design-sheet-name"));
    ASSERT_NE(name, nullptr);
    // Taken out of the sheet's row so the case sets its width.
    name->setParent(nullptr);
    // Without its parent the label is no longer deleted with the sheet, so the test owns it for
    // the rest of the round.
    std::unique_ptr<ThemedLabel> owned(name);
    name->resize(c.width, 60);
    name->show();
    drainEvents();
    EXPECT_EQ(name->shownPixelSize() < 36, c.smaller);
    EXPECT_GE(name->shownPixelSize(), 20);
    // text is what the label really shows, so it differs from the full name exactly when the name
    // was cut.
    EXPECT_EQ(name->text() == c.displayName, c.whole) << name->text().toStdString();
  }
}

TEST(CharacterScopeSummary, BadgesForLayersWithValuesAndRowsFromTheirSources) {
  // A layer earns a badge only when one of its fields has a value, not merely by being in the map.
  // Era facts give the layer its badge but no row, since the rows here come from identity and
  // role.
  CharacterScopeStates timelineOnly{{CharacterScopeLayer::universeTimeline, {}}};
  timelineOnly[CharacterScopeLayer::universeTimeline].eraSpecificFacts = QStringLiteral("war years");
  CharacterScopeStates both;
  both[CharacterScopeLayer::canonical].identity = QStringLiteral("Lost heir");
  both[CharacterScopeLayer::novelSpecific].role = QStringLiteral("Mentor");
  // This entry is left empty on purpose: the expected badges name only the two layers that have
  // values.
  both[CharacterScopeLayer::universeTimeline] = {};
  const struct {
    const char* name;
    CharacterScopeStates states;
    QStringList badges;
    QStringList rows;
  } cases[] = {
      {"no rows", {}, {}, {}},
      {"empty rows", {{CharacterScopeLayer::canonical, {}}}, {}, {}},
      {"a universe-timeline row", timelineOnly, {"Universe-Timeline"}, {}},
      {"identity and role",
       both,
       {"Canonical", "Novel-Specific"},
       {"Identity: Lost heir (from Canonical)", "Role: Mentor (from Novel-Specific)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CharacterScopeSummary summary = characterScopeSummary(c.states);
    EXPECT_EQ(summary.badges, c.badges);
    EXPECT_EQ(summary.rows, c.rows);
  }
}

// The save stays pending until the gate opens, which gives the test time to press the button
// again.
QCoro::Task<void> storeAfter(SharedFuture<void> gate, QStringList* stored, QString notes) {
  co_await gate;
  *stored << notes;
}

TEST(CharacterPrivateNotesCard, KeepsTypedTextFollowsOtherwiseAndStoresOncePerPress) {
  QStringList stored;
  Completer<void> gate;
  CharacterPrivateNotesCard card(QStringLiteral("old"), [&](QString notes) {
    return storeAfter(gate.future(), &stored, std::move(notes));
  });
  auto* field = card.findChild<QPlainTextEdit*>(QStringLiteral("notes-field"));
  // No unsaved edits: the field follows new notes.
  card.setNotes(QStringLiteral("reloaded"));
  EXPECT_EQ(field->toPlainText(), QStringLiteral("reloaded"));
  // Typed text stays when other notes arrive.
  field->setPlainText(QStringLiteral("typing "));
  card.setNotes(QStringLiteral("from elsewhere"));
  EXPECT_EQ(field->toPlainText(), QStringLiteral("typing "));
  // The refused notes do not become the last saved text either, so the card still compares against
  // what it last took over.
  EXPECT_EQ(card.lastSaved(), QStringLiteral("reloaded"));

  auto* save = card.findChild<QPushButton*>(QStringLiteral("notes-save"));
  save->click();
  // The second press comes while the first save is held at the gate and must not start another.
  // The single entry below proves it.
  save->click();
  EXPECT_TRUE(card.isSaving());
  gate.complete();
  ASSERT_TRUE(waitUntil([&] { return !card.isSaving(); }));
  // The typed text ended in a space, so the card trims the notes before it stores them and
  // remembers the trimmed form.
  EXPECT_EQ(stored, QStringList{QStringLiteral("typing")});
  EXPECT_EQ(card.lastSaved(), QStringLiteral("typing"));
  EXPECT_TRUE(save->isEnabled());
}

// The flag is passed by pointer and read on each save, so the test can let a later save succeed on
// the same card.
QCoro::Task<void> storeUnlessRefused(const bool* refuse, QStringList* stored, QString notes) {
  if (*refuse) throw StateError(QStringLiteral("disk full"));
  *stored << notes;
  co_return;
}

TEST(CharacterPrivateNotesCard, AFailedSaveKeepsTheNotesMarkedNotSavedUntilOneSucceeds) {
  bool refuse = true;
  QStringList stored;
  CharacterPrivateNotesCard card(QStringLiteral("old"), [&](QString notes) {
    return storeUnlessRefused(&refuse, &stored, std::move(notes));
  });
  auto* field = card.findChild<QPlainTextEdit*>(QStringLiteral("notes-field"));
  auto* save = card.findChild<QPushButton*>(QStringLiteral("notes-save"));
  field->setPlainText(QStringLiteral("new notes"));
  save->click();
  ASSERT_TRUE(waitUntil([&] { return !card.isSaving(); }));
  // A failed save ends the saving state but keeps the text and marks the field. The last saved
  // text stays old, so the notes still count as unsaved.
  EXPECT_TRUE(isFieldUnsaved(field));
  EXPECT_EQ(field->toolTip(), QStringLiteral("Not saved"));
  EXPECT_EQ(field->toPlainText(), QStringLiteral("new notes"));
  EXPECT_EQ(card.lastSaved(), QStringLiteral("old"));

  refuse = false;
  // The same text is sent again without retyping. Success clears the mark, and the one stored
  // entry shows that the failed attempt left nothing behind.
  save->click();
  ASSERT_TRUE(waitUntil([&] { return !card.isSaving(); }));
  EXPECT_FALSE(isFieldUnsaved(field));
  EXPECT_EQ(stored, QStringList{QStringLiteral("new notes")});
}

}  // namespace
}  // namespace zelk::testing

namespace zelk {
namespace {

// The full-size view says it is loading until the picture arrives, and says
// so when the file cannot be read, rather than showing an empty canvas.
TEST(CharacterPortraitViewer, SaysItIsLoadingThenShowsThePictureOrWhyNot) {
  // The folder is declared first, so it is removed only after the viewers that read from it are
  // gone.
  QTemporaryDir folder;
  const QString good = folder.filePath(QStringLiteral("good.png"));
  QImage picture(40, 60, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(good));
  const QString broken = folder.filePath(QStringLiteral("broken.png"));
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The file exists and has a picture's suffix, so the failure comes from decoding its contents
  // and not from a missing file.
  file.write("not a picture");
  file.close();
  QWidget window;
  window.resize(800, 600);
  for (const auto& [path, shows] : {std::pair{good, true}, std::pair{broken, false}}) {
    // The viewer lives on the stack although it has a parent. It is destroyed at the end of each
    // round, before the window, and leaves its parent's child list, so it is not deleted twice.
    CharacterPortraitViewer viewer(path, &window);
    auto* status = viewer.findChild<QLabel*>(QStringLiteral("portrait-viewer-status"));
    ASSERT_NE(status, nullptr);
    // The loading text is gone in both outcomes, so one wait serves the good and the broken file.
    ASSERT_TRUE(testing::waitUntil([&] { return status->text() != QStringLiteral("Loading portrait…"); }));
    // isHidden asks about the label itself. isVisible would also depend on the window, which this
    // test does not show.
    EXPECT_EQ(status->isHidden(), shows) << path.toStdString();
    if (!shows) {
      EXPECT_EQ(status->text(), QStringLiteral("The portrait could not be read."));
    }
  }
}

}  // namespace
}  // namespace zelk
