// Through the desktop shell at "/studio/<id>": a weapon and a wardrobe item
// created from the explorer, edited on their sheets (core values, document
// texts, pictures), looked at on their boards at two widths, and shown the
// same after the project is closed and opened again.
#include "core/platform/file_system.h"
#include "design_system/zelk_palette.h"
#include "features/explorer/application/project_sidebar_module_preferences_service.h"
#include "features/poster/presentation/poster_canvas.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "features/poster/presentation/poster_stack.h"
#include "features/poster/presentation/poster_style.h"
#include "features/poster/presentation/poster_text.h"
#include "features/production_assets/presentation/design_board_parts.h"
#include "features/production_assets/presentation/design_sheet.h"
#include "support/fake_file_dialogs.h"
#include "support/temp_folders.h"
#include "workspace/explorer_fixture.h"

#include <QComboBox>
#include <QImage>
#include <QPalette>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace zelk::testing {
namespace {

// Works the shell with clicks and keys, and reads results back from the widgets and from the
// project's database.
class DesignSheetJourneyTest : public ExplorerTest {
 protected:
  void start() {
    // The fake dialogs have to be in the container before the shell is built, so that a click on a
    // picture slot asks them and opens no system dialog.
    restart({fileDialogsProvider.overrideWithValue(std::static_pointer_cast<FileDialogs>(dialogs))});
    open(package.projectId());
    router->go(QStringLiteral("/studio/") + package.projectId());
    showDesktop(nullptr, ZelkDesktopShell::kTopBarHeight, 1600);
    window->resize(1600, 900);
    drainEvents();
  }
  // Returns the new asset's id, or an empty string when the dialog did not open. The callers check
  // the length of the id first, so a failed creation stops the test early.
  QString create(const char* kind, const QString& name) {
    find<QToolButton>(QStringLiteral("explorer-create-asset"))->click();
    drainEvents();
    QDialog* form = dialog(QStringLiteral("create-asset-dialog"));
    if (form == nullptr) return {};
    auto* type = form->findChild<QComboBox*>(QStringLiteral("create-asset-type"));
    type->setCurrentIndex(type->findText(QLatin1String(kind)));
    form->findChild<QLineEdit*>(QStringLiteral("create-asset-name"))->setText(name);
    form->findChild<QPushButton*>(QStringLiteral("create-asset-create"))->click();
    drainEvents();
    // The id is looked up by name in the database file. The name stands between single quotes in
    // the statement, so it must not contain one itself, and it must be unique among the assets.
    return sqliteShell(package.databaseFile(), QStringLiteral("SELECT id FROM assets WHERE name = '%1';").arg(name))
        .trimmed();
  }
  void section(const QString& label) {
    auto* tab = find<QAbstractButton>(QStringLiteral("workspace-section-") + label);
    // A failed `ASSERT` in a helper leaves the helper and not the test; the test goes on with its
    // next line.
    ASSERT_NE(tab, nullptr) << label.toStdString();
    tab->click();
    drainEvents();
  }
  // Looked up afresh on each call, because changing the section or reopening the project can
  // replace the sheet.
  DesignSheet* sheet() { return find<DesignSheet>(QString()); }
  template <typename T>
  T* onSheet(const QString& name) {
    // The fields are searched in the sheet's stack, not in the window. The result is null while no
    // sheet is shown, which lets callers poll.
    DesignSheet* shown = sheet();
    return shown == nullptr ? nullptr : shown->stack()->findChild<T*>(name);
  }
  // A click where `widget` of the sheet is drawn.
  void clickOnSheet(QWidget* widget) {
    // The stack is drawn scaled inside the canvas, so a position in it is multiplied by the scale
    // and moved by the corner of the drawn area. With that corner at (20, 10), a scale of 0.5 and
    // a widget centre at (200, 300), the click lands at (120, 160). It goes to the viewport, so
    // the canvas has to pass it on as it would a real click.
    PosterCanvas* canvas = sheet()->canvas();
    const QPointF inStack = widget->mapTo(sheet()->stack(), widget->rect().center());
    const QPoint at = (canvas->drawnRect().topLeft() + inStack * canvas->scale()).toPoint();
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, at);
    drainEvents();
  }
  // Clicks the text `name`, types `text` over it and presses Return.
  void type(const QString& name, const QString& text) {
    auto* field = onSheet<PosterText>(name);
    ASSERT_NE(field, nullptr) << name.toStdString();
    clickOnSheet(field);
    // Proves that the click reached this field. Without it the keys below would go to an editor
    // that is not there.
    ASSERT_TRUE(field->isEditing()) << name.toStdString();
    if (auto* line = qobject_cast<QLineEdit*>(field->editor())) {
      // Selecting everything first makes the typed keys replace the old value instead of adding to
      // it.
      line->selectAll();
      QTest::keyClicks(line, text);
      QTest::keyClick(line, Qt::Key_Return);
    } else {
      auto* lines = qobject_cast<QPlainTextEdit*>(field->editor());
      lines->selectAll();
      QTest::keyClicks(lines, text);
      QTest::keyClick(lines, Qt::Key_Return);
    }
    drainEvents();
  }
  void pick(const QString& slotId, const QString& picture) {
    // The answer is laid ready before the click, because the click is what makes the slot ask for
    // a file.
    dialogs->answer(picture);
    auto* slot = onSheet<PosterImageSlot>(QStringLiteral("poster-slot-") + slotId);
    ASSERT_NE(slot, nullptr) << slotId.toStdString();
    clickOnSheet(slot);
  }
  QString value(const QString& name) {
    auto* field = onSheet<PosterText>(name);
    return field == nullptr ? QStringLiteral("<none>") : field->value();
  }
  bool showsImage(const QString& slotId) {
    auto* slot = onSheet<PosterImageSlot>(QStringLiteral("poster-slot-") + slotId);
    // A slot counts as showing its picture once loading is over as well.
    return slot != nullptr && slot->showsImage() && !slot->isLoading();
  }
  // Resizes the window until the centre pane (the board) is `width` wide.
  void centreWidth(const QString& screen, int width) {
    // The window grows by what the centre pane lacks: at 1600 with a pane of 1000 and 1200 wanted,
    // it becomes 1800. The side panes may take a share of the change, so the result is measured
    // again, up to four times. If the width is still not met the helper returns quietly, and the
    // caller's own checks have to notice.
    for (int attempt = 0; attempt < 4; ++attempt) {
      QWidget* centre = find(screen);
      if (centre == nullptr || centre->width() == width) return;
      window->resize(window->width() + width - centre->width(), window->height());
      drainEvents();
    }
  }
  // Writes a plain one-colour picture and returns its path, ready to be given as a dialog answer.
  QString picture(const QString& name, QColor colour) {
    const QString path = m_root.path() + QLatin1Char('/') + name;
    QImage image(60, 80, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path);
    return path;
  }
  void reopen() {
    // Closing is waited for to the end before the same project is opened again, so the values seen
    // afterwards have been loaded anew.
    blockingWait(container->notifier(projectSessionProvider)->closeProject());
    drainEvents();
    open(package.projectId());
  }
  void select(const QString& id) {
    // After a reopen the explorer's rows come in later, so the row must appear before it can be
    // clicked.
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("explorer-row-") + id) != nullptr; }));
    QTest::mouseClick(find(QStringLiteral("explorer-row-") + id), Qt::LeftButton);
    drainEvents();
  }
  QString headerTitle() {
    auto* title = find<QLabel>(QStringLiteral("board-header-title"));
    return title == nullptr ? QString() : title->text();
  }

  // Made together with the fixture and before `start()`, so a test can still put files into the
  // package before it is opened.
  ProjectPackage package = createPackage();
  // Shared with the container: the test queues answers on the same object that the shell asks.
  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
};

// Words set over a picture (the weapon's hero title and subtitle) read on
// the lightest picture there is: every poster ink keeps 4.5:1 beside them.
TEST(DesignSheetOverlay, WordsOverAPictureReadOnAWhitePicture) {
  auto* picture = new QWidget;
  // A widget with a filled white background stands in for the lightest picture. The words are an
  // empty widget, so the pixels read below are pure ground without any letters.
  picture->setAutoFillBackground(true);
  QPalette white = picture->palette();
  white.setColor(QPalette::Window, Qt::white);
  picture->setPalette(white);
  auto* words = new QWidget;
  // The function receives the size of the box and returns the place of the words. For 320 by 592
  // that is x 90, y 452, 214 wide and 110 high, which leaves 16 pixels at the right and 30 below.
  std::unique_ptr<QWidget> box(
      sheet::overlay(picture, words, [](QSize size) { return QRect(90, size.height() - 140, size.width() - 106, 110); }));
  box->resize(320, 592);
  box->show();
  drainEvents();
  const QImage drawn = box->grab().toImage();
  const QRect area = words->geometry();
  // Two opposite corners and the centre are sampled, so a shade that fades out towards an edge of
  // the words would be noticed. Widget positions serve as image pixels here, which presumes a
  // device pixel ratio of 1.
  for (const QPoint& at : {area.topLeft(), area.center(), area.bottomRight()}) {
    const QColor ground = drawn.pixelColor(at);
    for (const QColor& ink : {poster::kText, poster::kMuted, poster::kAccent, poster::kHintText}) {
      EXPECT_GE(contrastRatio(ink, ground), 4.5)
          << ink.name().toStdString() << " on " << ground.name().toStdString() << " at " << at.x() << "," << at.y();
    }
  }
  // Outside the words the picture is left as it is.
  EXPECT_EQ(drawn.pixelColor(5, 5), QColor(Qt::white));
}

TEST_F(DesignSheetJourneyTest, AWeaponIsEditedOnItsSheetLookedAtOnItsBoardAndKeptAcrossAReopen) {
  ProjectSidebarModulePreferences modules;
  // The weapons module is switched on in the package's preferences file before the project opens,
  // so the explorer can read it from the start.
  modules.weapons = true;
  fs::writeFileSynced(ProjectSidebarModulePreferencesService::fileOf(package), modules.toFileText());
  start();
  const QString id = create("Weapon", QStringLiteral("Bayu"));
  ASSERT_EQ(id.size(), 36);
  section(QStringLiteral("Sheet"));
  ASSERT_TRUE(waitUntil([&] { return value(QStringLiteral("poster-core-name")) == QLatin1String("Bayu"); }));

  type(QStringLiteral("poster-text-subtitle"), QStringLiteral("Salt Court arsenal"));
  type(QStringLiteral("poster-core-name"), QStringLiteral("Glass Fang"));
  // The number is taken out of the words, the comma is read as a decimal point and the typed unit
  // is ignored: the sheet shows "12.5 mm", not 125 mm.
  type(QStringLiteral("poster-core-length"), QStringLiteral("about 12,5 cm"));
  type(QStringLiteral("poster-text-palette.1.hex"), QStringLiteral("#3366CC"));
  pick(QStringLiteral("hero"), picture(QStringLiteral("hero.png"), Qt::darkCyan));
  // The same condition is used right after the edits and again after the reopen, so both moments
  // are held to the same values.
  const auto edited = [&] {
    return value(QStringLiteral("poster-text-subtitle")) == QLatin1String("Salt Court arsenal") &&
           value(QStringLiteral("poster-core-name")) == QLatin1String("Glass Fang") &&
           value(QStringLiteral("poster-core-length")) == QLatin1String("12.5 mm") &&
           value(QStringLiteral("poster-text-palette.1.hex")) == QLatin1String("#3366CC") && showsImage("hero");
  };
  ASSERT_TRUE(waitUntil(edited));
  // The name is stored in two tables. The join shows that renaming on the sheet changed both, and
  // that the length is kept as the bare number 12.5.
  EXPECT_EQ(sqliteShell(package.databaseFile(),
                        QStringLiteral("SELECT w.name, w.length_mm, a.name FROM weapons w JOIN assets a ON "
                                       "a.id = w.asset_id;"))
                .trimmed(),
            QStringLiteral("Glass Fang|12.5|Glass Fang"));
  // The explorer's row has to follow the rename too, although the edit was made on the sheet.
  EXPECT_TRUE(waitUntil([&] { return find<ExplorerRow>(QStringLiteral("explorer-row-") + id)->text() == "Glass Fang"; }));

  section(QStringLiteral("Details"));
  // The two widths lie on either side of the board's limit of 1000, and the new name must be in
  // the header of both forms.
  for (const auto& [width, body] : {std::pair{1200, "weapon-desktop"}, {900, "weapon-compact"}}) {
    centreWidth(QStringLiteral("weapon-workspace"), width);
    ASSERT_TRUE(waitUntil([&] { return find(QString::fromLatin1(body)) != nullptr; }))
        << body << " at " << find(QStringLiteral("weapon-workspace"))->width();
    EXPECT_EQ(headerTitle(), QStringLiteral("Glass Fang"));
  }
  // The window was left narrow by the loop. The references get a body of their own only on a wide
  // board, so it is widened again first.
  centreWidth(QStringLiteral("weapon-workspace"), 1200);
  section(QStringLiteral("References"));
  ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("weapon-section-references")) != nullptr; }));

  reopen();
  // After reopening the item is chosen again from the explorer, by the id noted at its creation.
  select(id);
  section(QStringLiteral("Sheet"));
  EXPECT_TRUE(waitUntil(edited)) << value(QStringLiteral("poster-core-length")).toStdString();
}

TEST_F(DesignSheetJourneyTest, AWardrobeItemKeepsItsCategoryComponentAndCloseUpAcrossAReopen) {
  start();
  const QString id = create("Wardrobe", QStringLiteral("Ember Coat"));
  ASSERT_EQ(id.size(), 36);
  section(QStringLiteral("Sheet"));
  ASSERT_TRUE(waitUntil([&] { return value(QStringLiteral("poster-core-name")) == QLatin1String("Ember Coat"); }));

  type(QStringLiteral("poster-core-category"), QStringLiteral("Outerwear"));
  type(QStringLiteral("poster-text-component.1.name"), QStringLiteral("Collar"));
  // The close-up is picked last, and the wait below covers its loading together with the two
  // texts.
  pick(QStringLiteral("closeup.1"), picture(QStringLiteral("seam.png"), Qt::darkRed));
  const auto edited = [&] {
    return value(QStringLiteral("poster-core-category")) == QLatin1String("Outerwear") &&
           value(QStringLiteral("poster-text-component.1.name")) == QLatin1String("Collar") && showsImage("closeup.1");
  };
  ASSERT_TRUE(waitUntil(edited));
  // This project holds a single wardrobe item, so the query needs no condition. The name is the
  // one given in the create dialog, the category the one typed on the sheet.
  EXPECT_EQ(sqliteShell(package.databaseFile(), QStringLiteral("SELECT name, category FROM wardrobes;")).trimmed(),
            QStringLiteral("Ember Coat|Outerwear"));

  section(QStringLiteral("Details"));
  for (const auto& [width, body] : {std::pair{1200, "wardrobe-desktop"}, {900, "wardrobe-compact"}}) {
    centreWidth(QStringLiteral("wardrobe-workspace"), width);
    ASSERT_TRUE(waitUntil([&] { return find(QString::fromLatin1(body)) != nullptr; })) << body;
    auto* subtitle = find<QLabel>(QStringLiteral("board-header-subtitle"));
    ASSERT_NE(subtitle, nullptr);
    // The subtitle shows the category from the sheet in place of the general words used when there
    // is no item.
    EXPECT_EQ(subtitle->text(), QStringLiteral("Outerwear"));
  }
  centreWidth(QStringLiteral("wardrobe-workspace"), 1200);
  section(QStringLiteral("References"));
  ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("wardrobe-section-references")) != nullptr; }));

  reopen();
  select(id);
  section(QStringLiteral("Sheet"));
  // Waits instead of checking at once, because texts and picture are loaded again after the
  // reopen.
  EXPECT_TRUE(waitUntil(edited));
}

}  // namespace
}  // namespace zelk::testing
