// The library body over a given list: filtering, the compact layout, what
// each card says, the two actions and their notices.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "core/errors.h"
#include "features/references/presentation/reference_card_delegate.h"
#include "features/references/presentation/reference_import_dialog.h"
#include "features/references/presentation/reference_library_screen.h"
#include "features/references/presentation/reference_list_model.h"
#include "references/reference_test_support.h"
#include "support/async/blocking_wait.h"
#include "support/async/wait_until.h"

namespace zelk::testing {
namespace {

// Runs a ReferenceLibraryScreen in a shown window and reads the outcome back through its list
// model, its card values and widgets found by object name. SetUp makes the window, a NoticeHost
// and the screen with no references and no actions, so a test first gives it the list or the
// actions it needs. Filters and card texts are checked on model(), while a press on a card is a
// mouse click at the place the delegate's layout gives. Actions are coroutines and resizes go
// through events, so drainEvents runs between such a step and the check of its effect.
class ReferenceLibraryScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(1000, 700);
    new NoticeHost(&window);
    screen = new ReferenceLibraryScreen(&window);
    screen->setGeometry(0, 0, 1000, 700);
    window.show();
    drainEvents();
  }

  // Reads the rows left after filtering, in the model's order, so comparing the result checks both
  // which references stay and how they are ordered.
  QStringList shownNames() const {
    QStringList names;
    for (int row = 0; row < screen->model()->rowCount(); ++row) names << screen->model()->referenceAt(row).name;
    return names;
  }
  QLineEdit* search() const { return screen->findChild<QLineEdit*>(QStringLiteral("reference-search")); }
  QComboBox* typeFilter() const { return screen->findChild<QComboBox*>(QStringLiteral("reference-type-filter")); }
  // A widget counts as visible only when its window is shown too, which is why SetUp shows the
  // window before a test can ask this.
  bool showsEmpty() const {
    auto* empty = screen->findChild<QLabel*>(QStringLiteral("reference-empty"));
    return empty && empty->isVisible() && empty->text() == QStringLiteral("No references found");
  }

  QTemporaryDir dir;
  QWidget window;
  ReferenceLibraryScreen* screen = nullptr;
};

TEST_F(ReferenceLibraryScreenTest, FiltersByQueryAndType) {
  // The texts are chosen to tell the matches apart: "fullbody" finds Standing and Running by the
  // name of their type, while "full body" with a space finds only Jaw line, by the text given last
  // for it.
  screen->setReferences({
      sampleReference("1", "Standing", ReferenceType::fullBody),
      sampleReference("2", "Jaw line", ReferenceType::face, {}, 0, false, "Full body not shown"),
      sampleReference("3", "Running", ReferenceType::fullBody),
      sampleReference("4", "Braids", ReferenceType::hair, {}, 0, false, "long BRAIDS"),
  });
  const struct {
    const char* query;
    // A type's entry lies one past its enum value, because entry 0 is taken; fullBody is expected
    // at entry 4, so its value is 3.
    int typeIndex;  // 0 is "All types"
    QStringList names;
  } cases[] = {
      {"fullbody", 0, {"Standing", "Running"}},
      {"  FULLBODY ", 0, {"Standing", "Running"}},
      {"full body", 0, {"Jaw line"}},
      {"braids", 0, {"Braids"}},
      {"   ", 1 + static_cast<int>(ReferenceType::fullBody), {"Standing", "Running"}},
      {"run", 1 + static_cast<int>(ReferenceType::fullBody), {"Running"}},
      {"", 0, {"Standing", "Jaw line", "Running", "Braids"}},
  };
  // Both controls are set in each case, so no filter carries over from the case before.
  for (const auto& c : cases) {
    search()->setText(QString::fromLatin1(c.query));
    typeFilter()->setCurrentIndex(c.typeIndex);
    EXPECT_EQ(shownNames(), c.names) << c.query << " / " << c.typeIndex;
    EXPECT_FALSE(showsEmpty());
  }
  EXPECT_EQ(typeFilter()->itemText(0), QStringLiteral("All types"));
  EXPECT_EQ(typeFilter()->itemText(4), QStringLiteral("fullBody"));
  // Fourteen types and the "All types" entry.
  EXPECT_EQ(typeFilter()->count(), 15);

  search()->setText(QStringLiteral("nothing like it"));
  EXPECT_TRUE(showsEmpty());
  EXPECT_TRUE(search()->isVisible() && search()->isEnabled() && typeFilter()->isEnabled());
  // The last case left the type filter at entry 0, so clearing the query alone brings back all
  // four references.
  search()->clear();
  EXPECT_EQ(shownNames().size(), 4);
}

TEST_F(ReferenceLibraryScreenTest, ABodyOf700IsNotCompact) {
  screen->setReferences({sampleReference("1", "One", ReferenceType::face)});
  auto* card = screen->findChild<QWidget*>(QStringLiteral("reference-filter-card"));
  // 700 is the smallest width that is not compact. The order 700, 699, 1280, 360 crosses the limit
  // in both directions, so the layout must also change back.
  const struct {
    int width;
    bool compact;
    int largestTile;
  } cases[] = {{700, false, 240}, {699, true, 190}, {1280, false, 240}, {360, true, 190}};
  for (const auto& c : cases) {
    screen->resize(c.width, 700);
    drainEvents();
    EXPECT_EQ(screen->isCompact(), c.compact) << c.width;
    EXPECT_EQ(card->isVisible(), !c.compact) << c.width;
    // The tile may shrink to fill its row evenly, so only a range is fixed: above 120 and up to
    // 240 when wide, above 95 and up to 190 when compact. The height stays at 250.
    EXPECT_LE(screen->tileSize().width(), c.largestTile) << c.width;
    EXPECT_GT(screen->tileSize().width(), c.largestTile / 2) << c.width;
    EXPECT_EQ(screen->tileSize().height(), 250);
    // In the compact layout the search field takes the whole width less 32, so 360 gives 328;
    // otherwise it stays at 420.
    EXPECT_EQ(search()->width(), c.compact ? c.width - 32 : 420) << c.width;
  }
}

TEST_F(ReferenceLibraryScreenTest, CardsSayWhatTheReferenceIs) {
  const QString present = writePicture(dir.filePath("present.png"), Qt::red);
  const QString deleted = writePicture(dir.filePath("deleted.png"), Qt::blue);
  // The path stays well formed but no longer leads to a file, which is the case the second card
  // has to report.
  QFile::remove(deleted);
  // Four kinds of location: a file that exists, a file that is gone, a web address, and a local
  // path whose file name merely begins with "http". The last must be treated as a missing file and
  // not as an address.
  screen->setReferences({
      sampleReference("1", "Main", ReferenceType::fullBody, present, 2, true),
      sampleReference("2", "Gone", ReferenceType::face, deleted),
      sampleReference("3", "Web", ReferenceType::face, "http://127.0.0.1:9/a.png"),
      sampleReference("4", "Named like a web address", ReferenceType::face, dir.filePath("httpfoo.png")),
  });
  // The action does nothing here; its presence alone decides whether cards that are not primary
  // offer the button.
  screen->setActions({}, [](const ReferenceModel&) -> QCoro::Task<void> { co_return; });
  ReferenceListModel* model = screen->model();
  const ReferenceCard main = model->cardAt(0);
  EXPECT_EQ(main.primaryMark, QStringLiteral("★ PRIMARY"));
  EXPECT_EQ(main.typeLine, QStringLiteral("fullBody • Priority 2"));
  EXPECT_FALSE(main.offersSetPrimary);
  EXPECT_TRUE(main.missingLine.isEmpty());
  EXPECT_EQ(main.picture, ReferenceCard::Picture::file);
  const ReferenceCard gone = model->cardAt(1);
  EXPECT_TRUE(gone.primaryMark.isEmpty());
  EXPECT_TRUE(gone.offersSetPrimary);
  EXPECT_EQ(gone.missingLine, QStringLiteral("Reference file missing"));
  EXPECT_EQ(gone.picture, ReferenceCard::Picture::placeholder);
  const ReferenceCard web = model->cardAt(2);
  EXPECT_TRUE(web.missingLine.isEmpty());
  // A web address is not reported as missing, yet it has no file to draw from, so the card keeps
  // the placeholder.
  EXPECT_EQ(web.picture, ReferenceCard::Picture::placeholder);
  EXPECT_EQ(model->cardAt(3).missingLine, QStringLiteral("Reference file missing"));

  // Without a set-primary action no card offers the button.
  screen->setActions({}, {});
  EXPECT_FALSE(model->cardAt(1).offersSetPrimary);
}

TEST_F(ReferenceLibraryScreenTest, PressingSetPrimaryHandsTheCardsReferenceToTheAction) {
  screen->setReferences({sampleReference("1", "Main", ReferenceType::face, {}, 0, true),
                         sampleReference("2", "Other", ReferenceType::face)});
  QStringList asked;
  screen->setActions({}, [&asked](const ReferenceModel& reference) -> QCoro::Task<void> {
    asked << reference.id;
    co_return;
  });
  QListView* grid = screen->grid();
  for (int row : {0, 1}) {
    const QModelIndex index = screen->model()->index(row);
    const QRect cell = grid->visualRect(index);
    // The point to press comes from the delegate's own layout for this cell and card, so the click
    // lands where the card puts its button.
    const QRect button = ReferenceCardDelegate::layout(cell, screen->model()->cardAt(row)).setPrimaryButton;
    // Row 0 is already primary, so its layout has an empty button rectangle and there is nothing
    // to press.
    if (row == 0) {
      EXPECT_TRUE(button.isNull());
      continue;
    }
    ASSERT_FALSE(button.isNull());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, button.center());
  }
  drainEvents();
  EXPECT_EQ(asked, QStringList{"2"});
}

TEST_F(ReferenceLibraryScreenTest, ImportRunsTheActionWithTheDraftAndSaysHowItWent) {
  auto* button = screen->findChild<QToolButton*>(QStringLiteral("reference-import-button"));
  // Until an import action is set, the button is disabled and openImportDialog returns null
  // instead of a dialog.
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(screen->openImportDialog(), nullptr);
  EXPECT_TRUE(shownNames().isEmpty());
  EXPECT_TRUE(showsEmpty());

  std::vector<ReferenceImportDraft> drafts;
  // Captured by reference, so the one action set below can succeed on the first pass and fail on
  // the second.
  bool fail = false;
  screen->setActions(
      [&](const ReferenceImportDraft& draft) -> QCoro::Task<void> {
        drafts.push_back(draft);
        if (fail) throw StateError(QStringLiteral("Reference already exists: A (1)"));
        co_return;
      },
      {});
  EXPECT_TRUE(button->isEnabled());
  EXPECT_EQ(button->toolTip(), QStringLiteral("Import reference"));

  for (const bool failing : {false, true}) {
    fail = failing;
    ReferenceImportDialog* dialog = screen->openImportDialog();
    ASSERT_NE(dialog, nullptr);
    // The spaces around the path are typed on purpose: the draft handed to the action must hold
    // the trimmed "/tmp/a.png".
    dialog->findChild<QLineEdit*>(QStringLiteral("reference-import-source"))->setText(QStringLiteral(" /tmp/a.png "));
    dialog->findChild<QLineEdit*>(QStringLiteral("reference-import-name"))->setText(QStringLiteral("A"));
    dialog->submit();
    drainEvents();
    EXPECT_EQ(noticeText(&window), failing ? QStringLiteral("Import failed: Reference already exists: A (1)")
                                           : QStringLiteral("Reference imported"));
  }
  // The action records its draft before it throws, so the failed pass counts as well.
  ASSERT_EQ(drafts.size(), 2u);
  EXPECT_EQ(drafts[0].sourcePath, QStringLiteral("/tmp/a.png"));

  // A cancelled dialog runs nothing.
  ReferenceImportDialog* dialog = screen->openImportDialog();
  dialog->reject();
  drainEvents();
  EXPECT_EQ(drafts.size(), 2u);
}

}  // namespace
}  // namespace zelk::testing
