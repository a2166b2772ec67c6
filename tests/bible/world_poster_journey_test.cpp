// Through the desktop shell at "/studio/<id>": the explorer's "Factions"
// opens the worldbuilding boards, a faction card its poster, where a banner
// is picked and replaced; "Timeline" and an era card open the era poster,
// whose band switches to another era. After a restart the texts and
// pictures are there.
#include "features/bible/presentation/faction_poster_view.h"
#include "features/bible/presentation/timeline_poster_view.h"
#include "features/bible/presentation/world_poster_image_slot.h"
#include "features/poster/presentation/blueprint_poster.h"
#include "features/poster/presentation/poster_canvas.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "features/poster/presentation/poster_stack.h"
#include "features/poster/presentation/poster_text.h"
#include "features/worldbuilding/presentation/world_board.h"
#include "features/worldbuilding/presentation/worldbuilding_body.h"
#include "support/fake_file_dialogs.h"
#include "support/temp_folders.h"
#include "workspace/explorer_fixture.h"

#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace zelk::testing {
namespace {

// The fixture drives the real widgets with simulated input and checks the outcome from two sides:
// what the widgets show and what the package's database file holds. start comes first, because
// openSheet looks for explorer rows that exist only once the desktop shell is up. A picker answer
// has to be queued on dialogs before the click that opens the picker.
class WorldPosterJourneyTest : public ExplorerTest {
 protected:
  void start(const ProjectPackage& package) {
    // The override goes in on each start, so the app built for the second half of the journey gets
    // the same fake dialogs as the first.
    restart({fileDialogsProvider.overrideWithValue(std::static_pointer_cast<FileDialogs>(dialogs))});
    open(package.projectId());
    router->go(QStringLiteral("/studio/") + package.projectId());
    showDesktop();
  }
  // From the explorer entry to the poster of the card `id`.
  template <typename Poster>
  Poster* openSheet(const QString& entry, const QString& board, const QString& id, const QString& sheet) {
    // A missing explorer row gives null at once, without waiting. Callers assert on the result
    // before they use the poster.
    auto* row = find<ExplorerRow>(QStringLiteral("explorer-item-") + entry);
    if (row == nullptr) return nullptr;
    row->click();
    Poster* poster = nullptr;
    // The polled function does the navigating as well as the checking. Each round takes whatever
    // step the page allows: wait for the board, leave a wrong sheet, click the card. A later round
    // then finds the poster that the click opened.
    waitUntil([&] {
      auto* body = find<WorldbuildingBody>(QStringLiteral("worldbuilding-body"));
      // Until the section matches, the body may still show the previous board, and a lookup there
      // would act on the wrong page.
      if (body == nullptr || body->isLoading() || body->section() != board) return false;
      if ((poster = body->findChild<Poster*>(sheet)) != nullptr) {
        // The body rebuilds its page after a selection: the poster counts
        // once it outlives the events that were due.
        const QPointer<Poster> found(poster);
        // Draining runs pending deletions, which turn the QPointer null if this poster was about
        // to be replaced. The second lookup also catches a replacement that has the same name
        // while the old one is still alive.
        drainEvents();
        return !found.isNull() && body->findChild<Poster*>(sheet) == found.data();
      }
      // Another sheet left open: back to the boards.
      if (auto* back = body->findChild<QPushButton*>(QStringLiteral("worldbuilding-sheet-back"))) back->click();
      // A card that is not on the page yet is simply left for the next round.
      if (auto* card = body->findChild<WorldBoardCard*>(QStringLiteral("world-board-card-") + id)) {
        QTest::mouseClick(card, Qt::LeftButton);
      }
      return false;
    });
    // The message tells a missing body from a body stuck on another section. ADD_FAILURE does not
    // return, so the caller's own assertion ends the test.
    if (poster == nullptr) {
      auto* body = find<WorldbuildingBody>(QStringLiteral("worldbuilding-body"));
      ADD_FAILURE() << "no " << sheet.toStdString() << "; body "
                    << (body == nullptr ? std::string("none") : body->section().toStdString());
    }
    return poster;
  }
  // A click where `widget` of the poster is drawn.
  static void clickOnPoster(WorldPosterView* view, QWidget* widget) {
    // The poster is drawn scaled inside the canvas, so the widget's centre is mapped into the
    // stack and then onto the canvas. With drawnRect at (20, 10) and a scale of 0.5, a centre at
    // (100, 50) in the stack is clicked at (70, 35).
    PosterCanvas* canvas = view->poster()->canvas();
    const QPointF inStack = widget->mapTo(view->poster()->stack(), widget->rect().center());
    const QPoint at = (canvas->drawnRect().topLeft() + inStack * canvas->scale()).toPoint();
    // The event goes to the canvas's viewport and not to the widget, so it has to find its way
    // through the canvas as a user's click would.
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, at);
    drainEvents();
  }
  // A failed ASSERT returns from this helper only, and the calling test carries on.
  static void typeOnPoster(WorldPosterView* view, const QString& key, const QString& text) {
    auto* field = view->poster()->stack()->findChild<PosterText*>(QStringLiteral("poster-text-") + key);
    ASSERT_NE(field, nullptr);
    clickOnPoster(view, field);
    // The editor is fetched only after the click has put the field into editing, so the order of
    // these steps matters.
    ASSERT_TRUE(field->isEditing());
    auto* input = qobject_cast<QLineEdit*>(field->editor());
    ASSERT_NE(input, nullptr);
    // Selecting everything first makes the typed text replace the old one instead of being added
    // to it.
    input->selectAll();
    QTest::keyClicks(input, text);
    QTest::keyClick(input, Qt::Key_Return);
  }
  // The placeholder matches no expected text, so polling before the field exists just keeps
  // waiting instead of dereferencing null.
  static QString textOf(WorldPosterView* view, const QString& key) {
    auto* field = view->poster()->stack()->findChild<PosterText*>(QStringLiteral("poster-text-") + key);
    return field != nullptr ? field->value() : QStringLiteral("<no field>");
  }
  // The path alone does not prove that a picture is visible: the inner slot must also show an
  // image and have no load running. A null slot counts as not showing.
  static bool showsPicture(WorldPosterImageSlot* slot, const QString& path) {
    return slot != nullptr && slot->shownPath() == path && slot->slot()->showsImage() && !slot->slot()->isLoading();
  }
  // QImage::save picks the format from the file suffix, so a name ending in .jpg gives a real JPEG
  // and one ending in .png a real PNG.
  QString picture(const QString& name, QColor colour) {
    const QString path = m_root.path() + QLatin1Char('/') + name;
    QImage image(80, 50, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path);
    return path;
  }
  // The value is read from the database file itself, not from the app's state, so a match means
  // that the change was really stored.
  static QString stored(const ProjectPackage& package, const QString& sql) {
    return sqliteShell(package.databaseFile(), sql).trimmed();
  }

  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
};

TEST_F(WorldPosterJourneyTest, FactionAndEraPostersKeepTheirTextsAndPicturesAcrossARestart) {
  const ProjectPackage package = createPackage();
  addAsset(package, QStringLiteral("f1"), QStringLiteral("faction"), QStringLiteral("Salt Guild"));
  // The rows are written before the app starts, so it finds them on its first load. One arg call
  // fills all three %1 places, because it replaces every occurrence of the lowest marker.
  write(package, QStringLiteral("INSERT INTO factions (asset_id, project_id, name) VALUES ('f1', '%1', 'Salt Guild');"
                                "INSERT INTO timeline_eras (id, project_id, name, order_index) VALUES "
                                "('e1', '%1', 'Dawn', 0), ('e2', '%1', 'Dusk', 1);")
                     .arg(package.projectId()));
  start(package);

  auto* faction = openSheet<FactionPosterView>(QStringLiteral("factions"), QStringLiteral("Faction"),
                                               QStringLiteral("f1"), QStringLiteral("faction-sheet-f1"));
  ASSERT_NE(faction, nullptr);
  typeOnPoster(faction, QStringLiteral("subtitle"), QStringLiteral("Dossier of salt"));
  dialogs->answer(picture(QStringLiteral("flag.png"), Qt::darkRed));
  clickOnPoster(faction, faction->banner()->slot());
  QString first;
  // first is read anew on each poll and ends up holding the stored path. Row and widget are
  // awaited together, since either may be ready before the other.
  ASSERT_TRUE(waitUntil([&] {
    first = stored(package, QStringLiteral("SELECT image_path FROM factions;"));
    return !first.isEmpty() && showsPicture(faction->banner(), first);
  }));
  // The stored path points to a copy inside the package, named after the faction's id, and not to
  // the picked file.
  EXPECT_TRUE(first.startsWith(package.assetsDirectory() + QStringLiteral("/faction_images/f1_")));

  // Another banner replaces the first file.
  dialogs->answer(picture(QStringLiteral("crest.jpg"), Qt::darkBlue));
  clickOnPoster(faction, faction->banner()->slot());
  QString second;
  // Comparing with first is needed because the row already holds a path; a check for non-empty
  // would pass before the second import had run.
  ASSERT_TRUE(waitUntil([&] {
    second = stored(package, QStringLiteral("SELECT image_path FROM factions;"));
    return second != first && showsPicture(faction->banner(), second);
  }));
  EXPECT_FALSE(QFile::exists(first));
  EXPECT_TRUE(second.endsWith(QStringLiteral(".jpg")));

  // The era poster, its picture, and the band to the next era.
  auto* dawn = openSheet<TimelinePosterView>(QStringLiteral("timeline"), QStringLiteral("Timeline"),
                                             QStringLiteral("e1"), QStringLiteral("era-sheet-e1"));
  ASSERT_NE(dawn, nullptr);
  typeOnPoster(dawn, QStringLiteral("range"), QStringLiteral("Year 0 to Year 300"));
  dialogs->answer(picture(QStringLiteral("dawn.png"), Qt::darkYellow));
  clickOnPoster(dawn, dawn->eraImage()->slot());
  QString eraPicture;
  ASSERT_TRUE(waitUntil([&] {
    eraPicture = stored(package, QStringLiteral("SELECT image_path FROM timeline_eras WHERE id = 'e1';"));
    return !eraPicture.isEmpty() && showsPicture(dawn->eraImage(), eraPicture);
  }));
  // The band is part of the poster, so its card is clicked through the canvas like the fields and
  // picture slots.
  clickOnPoster(dawn, dawn->band()->findChild<QWidget*>(QStringLiteral("timeline-era-band-e2")));
  TimelinePosterView* dusk = nullptr;
  // The next era comes up as a sheet with its own name. The dawn pointer is not used again until
  // openSheet sets it anew.
  ASSERT_TRUE(waitUntil([&] { return (dusk = find<TimelinePosterView>(QStringLiteral("era-sheet-e2"))) != nullptr; }));
  EXPECT_EQ(selected(), QStringLiteral("e2:timeline"));
  EXPECT_EQ(dusk->eraImage()->shownPath(), std::nullopt) << "Dusk has no picture";

  // A new app over the same folders.
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  drainEvents();
  start(package);
  faction = openSheet<FactionPosterView>(QStringLiteral("factions"), QStringLiteral("Faction"), QStringLiteral("f1"),
                                         QStringLiteral("faction-sheet-f1"));
  ASSERT_NE(faction, nullptr);
  // A poster can be on the page before its texts and picture have loaded, so both are awaited. The
  // path must equal the one stored before the restart.
  ASSERT_TRUE(waitUntil([&] {
    return textOf(faction, QStringLiteral("subtitle")) == QStringLiteral("Dossier of salt") &&
           showsPicture(faction->banner(), second);
  }));
  dawn = openSheet<TimelinePosterView>(QStringLiteral("timeline"), QStringLiteral("Timeline"), QStringLiteral("e1"),
                                       QStringLiteral("era-sheet-e1"));
  ASSERT_NE(dawn, nullptr);
  ASSERT_TRUE(waitUntil([&] {
    return textOf(dawn, QStringLiteral("range")) == QStringLiteral("Year 0 to Year 300") &&
           showsPicture(dawn->eraImage(), eraPicture);
  }));
}

}  // namespace
}  // namespace zelk::testing
