// Through the desktop shell at "/studio/<id>": the overview poster keeps a
// typed subtitle and a picked image across a reopen and a restart, at any
// window size, and the character header's star sets the asset's favourite
// flag.
#include "features/assets/presentation/asset_favorite_button.h"
#include "features/poster/application/poster_providers.h"
#include "features/poster/presentation/blueprint_poster.h"
#include "features/poster/presentation/poster_canvas.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "features/poster/presentation/poster_stack.h"
#include "features/poster/presentation/poster_text.h"
#include "features/projects/presentation/project_overview_poster.h"
#include "support/fake_file_dialogs.h"
#include "support/temp_folders.h"
#include "workspace/explorer_fixture.h"

#include <QImage>
#include <QLineEdit>
#include <QTest>

namespace zelk::testing {
namespace {

// Runs the application through its window with mouse and key events, then checks both the widgets
// and what reached the disk: the poster's JSON file and the assets table. start() has to come
// first, since it opens the project and waits for the poster that the other helpers work on. Those
// helpers look their widgets up on each call and keep no pointer, so they still work after a
// close, a reopen or a second start(). Edits are saved on later turns of the event loop, so the
// test polls for their results with waitUntil.
class AssetsJourneyTest : public ExplorerTest {
 protected:
  // Can be called again in one test to stand for a new run of the app. The same dialogs object is
  // handed over each time, so the test goes on answering the picker through one member.
  void start(const ProjectPackage& package) {
    restart({fileDialogsProvider.overrideWithValue(std::static_pointer_cast<FileDialogs>(dialogs))});
    open(package.projectId());
    router->go(QStringLiteral("/studio/") + package.projectId());
    showDesktop();
    ASSERT_TRUE(waitUntil([this] { return poster() != nullptr; }));
  }
  // Null while the overview is not on screen, which lets start() poll it.
  BlueprintPoster* poster() {
    auto* overview = find<ProjectOverviewPoster>(QStringLiteral("project-overview-poster"));
    return overview == nullptr ? nullptr : overview->poster();
  }
  // The poster's stack is shown through a graphics view.
  template <typename T>
  T* onPoster(const QString& name) {
    // Searches from the stack itself and gives null while there is no poster, so state() and
    // shows() can be polled during a reopen.
    return poster() == nullptr ? nullptr : poster()->stack()->findChild<T*>(name);
  }
  // A click where `widget` of the poster is drawn.
  void clickOnPoster(QWidget* widget) {
    // The event has to go to the canvas's viewport, in its coordinates, because the stack is drawn
    // there scaled and offset. With a scale of 0.5 and a drawn rectangle starting at (100, 40), a
    // widget centred at (200, 60) in the stack is clicked at (200, 70).
    PosterCanvas* canvas = poster()->canvas();
    const QPointF inStack = widget->mapTo(poster()->stack(), widget->rect().center());
    const QPoint at = (canvas->drawnRect().topLeft() + inStack * canvas->scale()).toPoint();
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, {}, at);
    drainEvents();
  }
  // Clicks the subtitle, types `text` over it and presses Return.
  void typeSubtitle(const QString& text) {
    auto* subtitle = onPoster<PosterText>(QStringLiteral("poster-text-subtitle"));
    ASSERT_NE(subtitle, nullptr);
    clickOnPoster(subtitle);
    // The click alone must have opened the editor; editor() is read after that.
    ASSERT_TRUE(subtitle->isEditing());
    auto* input = qobject_cast<QLineEdit*>(subtitle->editor());
    ASSERT_NE(input, nullptr);
    // With everything selected, the first typed key replaces the old subtitle instead of adding to
    // it.
    input->selectAll();
    QTest::keyClicks(input, text);
    QTest::keyClick(input, Qt::Key_Return);
  }
  QString posterFile(const ProjectPackage& package) const {
    // The overview's poster is filed under the project's own id, in the place where an asset's
    // poster has the asset's id.
    return package.assetsDirectory() + QStringLiteral("/asset_posters/") + package.projectId() +
           QStringLiteral("/poster.json");
  }
  // Text for failure messages: it names a missing field or slot instead of dereferencing it, so it
  // can be printed at whatever moment a wait gives up.
  std::string state() {
    auto* field = onPoster<PosterText>(QStringLiteral("poster-text-subtitle"));
    auto* slot = onPoster<PosterImageSlot>(QStringLiteral("poster-slot-map.1"));
    return (field ? field->value() : QStringLiteral("<no field>")).toStdString() + " " +
           (slot ? (slot->imagePath().value_or("<none>") + (slot->showsImage() ? " shown" : " not shown") +
                    (slot->isLoading() ? " loading" : "") + (slot->isVisible() ? " visible" : " hidden"))
                 : QStringLiteral("<no slot>"))
               .toStdString();
  }
  // The slot must have finished loading in both cases. Otherwise, with `image` false, a picture
  // still on its way would pass for an empty slot.
  bool shows(const QString& subtitle, bool image) {
    auto* field = onPoster<PosterText>(QStringLiteral("poster-text-subtitle"));
    auto* slot = onPoster<PosterImageSlot>(QStringLiteral("poster-slot-map.1"));
    return field != nullptr && field->value() == subtitle && slot != nullptr && slot->showsImage() == image &&
           !slot->isLoading();
  }
  QString picture() {
    const QString path = m_root.path() + QStringLiteral("/map.png");
    QImage image(80, 60, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    image.save(path);
    return path;
  }

  std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
};

TEST_F(AssetsJourneyTest, TheOverviewPosterKeepsItsEditsAndTheHeaderStarSetsTheFavourite) {
  const ProjectPackage package = createPackage();
  addCharacter(package, QStringLiteral("c1"), QStringLiteral("Ilse"));
  start(package);

  typeSubtitle(QStringLiteral("Salt and ash"));
  // The answer is set before the click, because the click opens the picker.
  dialogs->answer(picture());
  auto* map = onPoster<PosterImageSlot>(QStringLiteral("poster-slot-map.1"));
  ASSERT_NE(map, nullptr);
  clickOnPoster(map);
  const QString file = posterFile(package);
  // The subtitle was typed before the image was picked, so once the file names the slot the next
  // line can look for the subtitle without waiting.
  ASSERT_TRUE(waitUntil([&] { return QFile::exists(file) && readTextFile(file).contains("map.1"); }));
  EXPECT_TRUE(readTextFile(file).contains("\"subtitle\": \"Salt and ash\""));
  ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("Salt and ash"), true); })) << state();

  // Closed and opened again, then in a new app.
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  drainEvents();
  open(package.projectId());
  ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("Salt and ash"), true); })) << state();
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  // Unlike the reopen above, this goes through restart(), so the poster shown next has to come
  // from what was saved.
  start(package);
  ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("Salt and ash"), true); })) << state();

  // The image removed, the window enlarged, the same text edited again.
  auto* clear = onPoster<QWidget>(QStringLiteral("poster-slot-clear-map.1"));
  ASSERT_NE(clear, nullptr);
  clickOnPoster(clear);
  // Waits on the file, not the widget: the removal has to be saved, or the image would be back
  // after the restart below.
  ASSERT_TRUE(waitUntil([&] { return !readTextFile(file).contains("map.1"); }));
  window->resize(1280, 720);
  // Events are drained after each resize so that the layout has run before any size is read.
  drainEvents();
  const QSize smaller = poster()->stack()->size();
  window->resize(1920, 1080);
  drainEvents();
  EXPECT_GT(poster()->canvas()->scale(), 0) << "relaid for the larger window";
  EXPECT_NE(poster()->canvas()->drawnRect().size().toSize(), smaller);
  // Typing at the new size also checks that clickOnPoster still hits the subtitle with the changed
  // scale and offset.
  typeSubtitle(QStringLiteral("Salt, ash and iron"));
  ASSERT_TRUE(waitUntil([&] { return QFile::exists(file) && readTextFile(file).contains("Salt, ash and iron"); }));
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  start(package);
  ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("Salt, ash and iron"), false); }));

  // The character's header shows the star, which sets the flag.
  ASSERT_TRUE(waitUntil([this] { return find(QStringLiteral("explorer-row-c1")) != nullptr; }));
  QTest::mouseClick(find(QStringLiteral("explorer-row-c1")), Qt::LeftButton);
  AssetFavoriteButton* star = nullptr;
  // The pointer is looked up again on each turn, and the star must be enabled as well as visible,
  // since a disabled widget ignores the click.
  ASSERT_TRUE(waitUntil([&] {
    star = find<AssetFavoriteButton>(QStringLiteral("workspace-header-favorite"));
    return star != nullptr && star->isVisible() && star->isEnabled();
  }));
  EXPECT_EQ(star->toolTip(), QStringLiteral("Add to favorites"));
  QTest::mouseClick(star, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return star->toolTip() == QStringLiteral("Remove from favorites"); }));
  // The tooltip shows the widget's state; this reads the flag from the database file, outside the
  // app's own session.
  EXPECT_EQ(sqliteShell(package.databaseFile(), QStringLiteral("SELECT favorite FROM assets WHERE id = 'c1';")).trimmed(),
            QStringLiteral("1"));
}

}  // namespace
}  // namespace zelk::testing
