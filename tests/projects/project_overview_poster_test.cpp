/*
 * Shows the project overview poster for projects seeded straight into their database and checks
 * its figures, cast and faction cells, era line, cover slot and pictures. A test opens a project,
 * seeds its rows through that session and then shows the poster, which first appears with zeros
 * and fills in once the data is read, so checks on figures and pictures wait for them. The picture
 * tests write files that are readable, missing, broken or too large, and record decodes to see
 * where and at what size they happen. The cache of decoded pictures is shared by the whole
 * process, so those tests empty it first.
 */
#include "features/poster/presentation/blueprint_poster.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "features/poster/presentation/poster_stack.h"
#include "features/poster/presentation/poster_text.h"
#include "features/projects/presentation/overview_era_line.h"
#include "features/projects/presentation/project_cover_slot.h"
#include "features/projects/presentation/project_overview_poster.h"
#include "project_store/selection/selection_controller.h"
#include "projects/overview_seed.h"
#include "projects/project_controller_fixture.h"
#include "projects/screen_window.h"
#include "shared/widgets/themed_label.h"
#include "support/recording_picture_format.h"
#include "support/temp_folders.h"

#include "core/images/cover_image_cache.h"
#include "core/images/cover_image_view.h"

#include <QImage>
#include <QLineEdit>
#include <QTest>

namespace zelk {
namespace {

// A real picture beyond what the picture decoder makes: a PNG of 240
// megapixels, which decodes only whole (one bit a pixel on disk and decoded,
// four bytes a pixel to be scaled). Pictures of the tests' own format are
// decoded in this process, and know no bound.
QString hugePicture(const QString& path) {
  // 20000 * 12000 is 240,000,000 pixels. At one bit each that is 30 MB in memory here; at four
  // bytes each it would be 960 MB.
  QImage image(20000, 12000, QImage::Format_Mono);
  image.fill(1);
  // The format is named outright because one caller passes a path ending in .jpg, from which
  // QImage would otherwise choose JPEG.
  EXPECT_TRUE(image.save(path, "PNG"));
  return path;
}

using testing::blockingWait;
using testing::waitUntil;

// Opens projects, shows the poster and finds widgets inside it. The window is destroyed before the
// base class's container, on which the posters are built.
class ProjectOverviewPosterTest : public testing::ProjectStoreTest {
 protected:
  // Returns the session so a test can seed its database. Queued events are run first, so the
  // opening has settled before any rows are written.
  std::shared_ptr<ProjectSession> open(const ProjectModel& project) {
    auto session = blockingWait(container->notifier(projectSessionProvider)->openProject(project.id()));
    testing::drainEvents();
    return session;
  }
  // Waits only until the poster exists, not until its data has been read. A test that checks
  // figures or pictures has to wait for those itself.
  ProjectOverviewPoster* showPoster() {
    auto* poster = screen.show(new ProjectOverviewPoster(*container));
    EXPECT_TRUE(waitUntil([poster] { return poster->poster() != nullptr; }));
    return poster;
  }
  // Searches the window and the poster's page, which a graphics view shows.
  template <class W>
  W* find(const QString& name) {
    // Tries the window first and then each poster's page, so one call serves widgets in either
    // place. Null means not built yet, or not there at all.
    if (W* found = screen.window.findChild<W*>(name)) return found;
    for (BlueprintPoster* poster : screen.window.findChildren<BlueprintPoster*>()) {
      if (W* found = poster->stack()->findChild<W*>(name)) return found;
    }
    return nullptr;
  }
  QString accessibleText(const QString& name) {
    auto* widget = find<QWidget>(name);
    // A missing widget gives a marker with its name, so a comparison fails with a readable message
    // and a poll simply goes on, where a null pointer would crash.
    return widget != nullptr ? widget->accessibleName() : QStringLiteral("<missing %1>").arg(name);
  }
  QString image(const QString& name) {
    const QString path = folder(QStringLiteral("Pictures")) + QLatin1Char('/') + name;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    EXPECT_TRUE(picture.save(path));
    return path;
  }

  testing::ScreenWindow screen;
};

TEST_F(ProjectOverviewPosterTest, ShowsTheOpenProjectsFiguresCastFactionsAndEras) {
  const ProjectModel demo = create(QStringLiteral("Demo"));
  const auto session = open(demo);
  testing::OverviewSeed seed(session->database(), demo.id());
  const QString story = seed.story();
  const QString scene = seed.scene(story, seed.chapter(story));
  QString draft;
  // The word 1234 times, each followed by a space, so the draft ends in a space that must not
  // count as another word. The number is large enough to need the thousands separator: "1,234".
  for (int i = 0; i < 1234; ++i) draft += QStringLiteral("kata ");
  seed.beat(scene, draft);
  // Wren is added first but given the later time, 20 against 10. Order of insertion and order of
  // age therefore disagree, and only sorting by age puts Ilse first.
  const QString younger = seed.character(QStringLiteral("Wren"), 20);
  const QString older = seed.character(QStringLiteral("Ilse"), 10);
  const QString faction = seed.faction(QStringLiteral("Salt Guild"));
  // Seven eras, added from last to first. The line has room for six, so it must sort them by index
  // and leave out Era 7; going by insertion would start with Era 7.
  for (int i = 7; i >= 1; --i) seed.era(QStringLiteral("Era %1").arg(i), i);

  showPoster();
  // The poster shows zeros until the figures are read, then again with them.
  ASSERT_TRUE(waitUntil([&] { return accessibleText(QStringLiteral("overview-progress-words")) == "1,234"; }));
  testing::drainEvents();
  EXPECT_EQ(find<PosterLabel>(QStringLiteral("poster-title"))->text(), QStringLiteral("DEMO"));
  EXPECT_EQ(accessibleText(QStringLiteral("overview-progress-chapters")), QStringLiteral("1"));
  EXPECT_EQ(accessibleText(QStringLiteral("overview-progress-scenes")), QStringLiteral("1"));
  EXPECT_EQ(accessibleText(QStringLiteral("overview-progress-words")), QStringLiteral("1,234"));
  // The story, two characters and a faction.
  EXPECT_EQ(accessibleText(QStringLiteral("overview-progress-assets")), QStringLiteral("4"));

  EXPECT_EQ(accessibleText(QStringLiteral("overview-cast-") + older), QStringLiteral("ILSE"));
  EXPECT_EQ(accessibleText(QStringLiteral("overview-cast-") + younger), QStringLiteral("WREN"));
  auto* cast = find<QWidget>(QStringLiteral("overview-cast"));
  ASSERT_NE(cast, nullptr);
  EXPECT_LT(find<QWidget>(QStringLiteral("overview-cast-") + older)->x(),
            find<QWidget>(QStringLiteral("overview-cast-") + younger)->x())
      << "the oldest character comes first";
  // Two characters take the first two cells, so the placeholders carry on from 3. In the same way
  // the one faction leaves placeholder 2 as the next.
  EXPECT_EQ(accessibleText(QStringLiteral("overview-cast-placeholder-3")), QStringLiteral("CHARACTER 03"));
  EXPECT_EQ(accessibleText(QStringLiteral("overview-cast-placeholder-4")), QStringLiteral("CHARACTER 04"));
  EXPECT_EQ(accessibleText(QStringLiteral("overview-faction-placeholder-2")), QStringLiteral("FACTION 02"));
  EXPECT_EQ(find<OverviewEraLine>(QStringLiteral("overview-era-line"))->shownNames(),
            QStringList({"ERA 1", "ERA 2", "ERA 3", "ERA 4", "ERA 5", "ERA 6"}));

  // The selection is read straight after the click, so it has to be set without waiting on
  // anything.
  QTest::mouseClick(find<QWidget>(QStringLiteral("overview-faction-") + faction), Qt::LeftButton);
  EXPECT_EQ(container->read(selectionProvider), (SelectionModel{faction, AssetType::faction, demo.id()}));
}

TEST_F(ProjectOverviewPosterTest, WithoutAnOpenProjectOrDataThePosterIsEmptyOrZero) {
  auto* nothing = screen.show(new ProjectOverviewPoster(*container));
  testing::drainEvents();
  // Queued events have been run by now, so a null poster means that none is built without an open
  // project, not that it is merely late.
  EXPECT_EQ(nothing->poster(), nullptr);
  // Qt takes a deleted widget out of its parent, so later searches of the window do not come
  // across this first poster.
  delete nothing;

  const ProjectModel demo = create(QStringLiteral("Demo"));
  open(demo);
  showPoster();
  testing::drainEvents();
  // Zero is also what the poster shows before its figures are read, so the events are drained
  // first to give a wrong figure time to appear.
  for (const char* counter : {"chapters", "scenes", "words", "assets"}) {
    EXPECT_EQ(accessibleText(QStringLiteral("overview-progress-") + QLatin1String(counter)), QStringLiteral("0"));
  }
  EXPECT_EQ(find<OverviewEraLine>(QStringLiteral("overview-era-line"))->accessibleName(),
            QStringLiteral("No eras yet. Add them on the Timeline board."));
  EXPECT_EQ(accessibleText(QStringLiteral("overview-cast-placeholder-1")), QStringLiteral("CHARACTER 01"));
}

TEST_F(ProjectOverviewPosterTest, TheCoverSlotSetsTheProjectCoverAndReportsAFailedPick) {
  const ProjectModel demo = create(QStringLiteral("Demo"));
  open(demo);
  showPoster();
  auto* slot = find<ProjectCoverSlot>(QStringLiteral("project-cover-slot"));
  ASSERT_NE(slot, nullptr);
  ASSERT_TRUE(waitUntil([&] { return find<PosterImageSlot>(QStringLiteral("poster-slot-project-cover")) != nullptr; }));
  // Starting without a cover is what lets the wait below count as proof that the pick set one.
  EXPECT_EQ(slot->coverPath(), std::nullopt);

  dialogs->answer(image(QStringLiteral("cover.jpg")));
  QTest::mouseClick(find<PosterImageSlot>(QStringLiteral("poster-slot-project-cover")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return slot->coverPath().has_value(); }));
  const ProjectModel stored = registered().at(0);
  ASSERT_TRUE(stored.thumbnailPath().has_value());
  // The registry keeps the thumbnail relative to the project folder, while the slot holds the full
  // path. Joining the two with a slash must give the slot's value.
  EXPECT_EQ(*slot->coverPath(), demo.localPath() + QLatin1Char('/') + *stored.thumbnailPath());
  EXPECT_TRUE(waitUntil([&] { return slot->slot()->showsImage(); }));

  // This file was never written, so the pick succeeds and the import behind it fails.
  dialogs->answer(folder(QStringLiteral("Pictures")) + QStringLiteral("/missing.png"));
  QTest::mouseClick(slot->slot(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !screen.notice().isEmpty(); }));
  // The slot words its failure differently from the project card in the list, whose cover notice
  // is in Indonesian. Changing one does not change the other.
  EXPECT_TRUE(screen.notice().startsWith(QStringLiteral("Cover not saved: "))) << screen.notice().toStdString();
  // The whole record is compared, so a failed pick may not touch any other field either.
  EXPECT_EQ(registered().at(0), stored);
  EXPECT_TRUE(slot->coverPath().has_value()) << "the previous cover stays";
}

// Camera photographs in the cast and faction rows: building the rows decodes
// nothing; each picture is decoded once on a worker, at the size its cell
// draws; one that cannot be read, or declares more than the decoder's cap,
// shows as unavailable and is never decoded.
TEST_F(ProjectOverviewPosterTest, CameraPicturesAreDecodedOnAWorkerAtTheSizeTheRowShows) {
  testing::installRecordingPictureFormat();
  // A picture still cached from an earlier test would be shown without a decode, and the count
  // below would fall short.
  CoverImageCache::instance().clear();
  // Writes a small text that declares a size in the recording format, so a photograph of any size
  // costs next to nothing to make.
  const auto picture = [this](const QString& name, QSize size) {
    const QString path = folder(QStringLiteral("Pictures")) + QLatin1Char('/') + name;
    testing::writeTextFile(path, testing::recordingPicture(size));
    return path;
  };
  const ProjectModel demo = create(QStringLiteral("Demo"));
  const auto session = open(demo);
  testing::OverviewSeed seed(session->database(), demo.id());
  // 24,000,000 pixels, far more than any cell in the rows needs.
  const QSize camera(6000, 4000);
  QStringList shown;
  for (int i = 0; i < 4; ++i) {
    // Each character gets a file of its own. With one shared path, a single cached decode could
    // serve all four cells.
    const QString name = QStringLiteral("cast-%1.jpg").arg(i);
    shown << QStringLiteral("overview-cast-") + seed.character(name, i, picture(name, camera));
  }
  shown << QStringLiteral("overview-faction-") +
               seed.faction(QStringLiteral("A Guild"), picture(QStringLiteral("guild.jpg"), camera));
  // Two ways to fail: a file that is not there, and a PNG of 240 megapixels. Both cells have to
  // settle as failed and not stay pending.
  const QStringList unreadable{
      QStringLiteral("overview-faction-") +
          seed.faction(QStringLiteral("B Missing"), folder(QStringLiteral("Pictures")) + QStringLiteral("/gone.jpg")),
      QStringLiteral("overview-faction-") +
          seed.faction(QStringLiteral("C Huge"), hugePicture(folder(QStringLiteral("Pictures")) + QStringLiteral("/huge.png")))};
  // Drops whatever was recorded so far, so the list below starts with the poster.
  testing::takeRecordedDecodes();

  showPoster();
  const auto pictureOf = [this](const QString& cell) { return find<CoverImageView>(cell + QStringLiteral("-picture")); };
  // Every decode from the first, those made while the rows were built among
  // them.
  std::vector<testing::RecordedDecode> decodes;
  const auto record = [&decodes] {
    // Taken in portions and added up, since the waits call this on each poll and each portion must
    // be kept for the checks at the end.
    for (testing::RecordedDecode& decode : testing::takeRecordedDecodes()) decodes.push_back(decode);
  };
  // The last faction's cell serves as the sign that the rows are built. Recording on each poll
  // catches decodes made during the building.
  ASSERT_TRUE(waitUntil([&] {
    record();
    return find<QWidget>(unreadable.last()) != nullptr;
  }));
  for (const testing::RecordedDecode& decode : decodes) {
    EXPECT_FALSE(decode.onUiThread) << "the rows were built by decoding on the UI thread";
  }
  for (const QString& cell : shown + unreadable) {
    SCOPED_TRACE(cell.toStdString());
    ASSERT_NE(pictureOf(cell), nullptr);
  }
  // Waits until all seven cells have reached their final state: five showing a picture and two
  // given up. Only then is the list of decodes worth judging.
  ASSERT_TRUE(waitUntil([&] {
    record();
    return std::all_of(shown.begin(), shown.end(), [&](const QString& cell) { return pictureOf(cell)->showsImage(); }) &&
           std::all_of(unreadable.begin(), unreadable.end(),
                       [&](const QString& cell) { return pictureOf(cell)->failedToRead(); });
  }));
  // Picks up decodes recorded since the last poll.
  record();

  // A cell laid out anew may ask once more at its new size; each decode is
  // still of the order of the cell, never of the photograph.
  EXPECT_GE(decodes.size(), std::size_t(shown.size()));
  // The box for one cell at a scale of 1.0, taken as the measure for all the cells.
  const QSize box = CoverImageCache::boxFor(pictureOf(shown.first())->size(), 1.0);
  for (const testing::RecordedDecode& decode : decodes) {
    EXPECT_FALSE(decode.onUiThread) << "a picture was decoded on the UI thread";
    EXPECT_EQ(decode.declared, camera) << "a picture beyond the cap was decoded";
    // Compares areas and leaves room for a decode up to twice the box in each direction. For a box
    // of 100 by 100 the limit is 40,000 pixels, against 24,000,000 in the photograph.
    EXPECT_LE(qint64(decode.decoded.width()) * decode.decoded.height(), 4 * qint64(box.width()) * box.height())
        << decode.decoded.width() << "x" << decode.decoded.height() << " for a box of " << box.width() << "x"
        << box.height();
  }
  for (const QString& cell : unreadable) EXPECT_FALSE(pictureOf(cell)->showsImage());
}

// What an entry's picture area shows: the person icon for an entry without
// a picture and for one whose file is not there (deleted, or not synced
// yet); the unavailable icon for a file there that cannot be read or is
// beyond the decoder's cap; nothing over a picture that is shown.
TEST_F(ProjectOverviewPosterTest, AnEntryWhosePictureFileIsMissingShowsThePersonIcon) {
  testing::installRecordingPictureFormat();
  // Starts from an empty cache, so no result from an earlier test can decide which icon is shown.
  CoverImageCache::instance().clear();
  const QString pictures = folder(QStringLiteral("Pictures"));
  QImage painted(40, 50, QImage::Format_RGB32);
  painted.fill(Qt::darkCyan);
  ASSERT_TRUE(painted.save(pictures + QStringLiteral("/shown.png")));
  // The file exists but holds plain text, which separates "cannot be read" from "not there". The
  // two call for different icons.
  testing::writeTextFile(pictures + QStringLiteral("/broken.png"), "not a picture");
  hugePicture(pictures + QStringLiteral("/huge.jpg"));
  const ProjectModel demo = create(QStringLiteral("Demo"));
  const auto session = open(demo);
  testing::OverviewSeed seed(session->database(), demo.id());
  // Each row pairs a picture path with the icon expected for it. The first has no path at all and
  // the second a path with no file behind it, yet both must end in the person icon.
  const struct {
    const char* name;
    std::optional<QString> picture;
    QString icon;
  } rows[] = {
      {"no picture", std::nullopt, QStringLiteral("person")},
      {"deleted", pictures + QStringLiteral("/gone.png"), QStringLiteral("person")},
      {"unreadable", pictures + QStringLiteral("/broken.png"), QStringLiteral("image_unavailable")},
      {"beyond the cap", pictures + QStringLiteral("/huge.jpg"), QStringLiteral("image_unavailable")},
  };
  QStringList cells;
  int second = 0;
  for (const auto& row : rows) {
    // The running number gives each character a time of its own, so no two tie in the cast's
    // order.
    cells << QStringLiteral("overview-cast-") + seed.character(QString::fromLatin1(row.name), second++, row.picture);
  }
  // The counterexample: a picture that loads, for which no icon may remain.
  const QString shown =
      QStringLiteral("overview-faction-") + seed.faction(QStringLiteral("Shown"), pictures + QStringLiteral("/shown.png"));

  showPoster();
  ASSERT_TRUE(waitUntil([&] { return find<QWidget>(shown) != nullptr; }));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    // Polled, because the icon is final only after the file has been tried. The text after the
    // check is built only on failure and reports the icon found instead.
    EXPECT_TRUE(waitUntil([&] { return find<QWidget>(cells[int(i)])->property("pictureIcon").toString() == rows[i].icon; }))
        << find<QWidget>(cells[int(i)])->property("pictureIcon").toString().toStdString();
  }
  // Has to come before the last check: a property that was never set also reads as an empty
  // string, so an empty icon means something only once the picture is showing.
  ASSERT_TRUE(waitUntil([&] { return find<CoverImageView>(shown + QStringLiteral("-picture"))->showsImage(); }));
  EXPECT_EQ(find<QWidget>(shown)->property("pictureIcon").toString(), QString());
}

}  // namespace
}  // namespace zelk
