// The project screens: the list (with projects at the widths that give the
// grid one, two and four columns, empty, and failed to load), the delete
// prompt, the creation form and the overview poster with data.
#include "dashboard/dashboard_fixture.h"
#include "features/projects/presentation/create_project_screen.h"
#include "features/projects/presentation/delete_project_dialog.h"
#include "features/projects/presentation/project_card.h"
#include "features/projects/presentation/project_grid.h"
#include "features/projects/presentation/project_list_screen.h"
#include "core/errors.h"
#include "core/images/cover_image_view.h"
#include "database/sql/database_log.h"
#include "design_system/notice_host.h"
#include "projects/overview_sample.h"
#include "shell/shell_tour_fixture.h"
#include "support/recording_picture_format.h"
#include "support/temp_folders.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QImage>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk::testing {
namespace {

// A page that shows its overview pictures on their way is taken as it is.
const char* const kShowsPicturesLoading = "tourShowsPicturesLoading";

// The overview's pictures are decoded on a worker; until one arrives its
// cell shows an empty box.
const TourLoading kOverviewPictures("overview pictures", [](QWidget* page) {
  // Returning false means there is nothing to wait for, so a page that carries this property is
  // not held back by its empty boxes.
  if (page->property(kShowsPicturesLoading).toBool()) return false;
  for (BlueprintPoster* poster : page->findChildren<BlueprintPoster*>()) {
    for (CoverImageView* view : poster->stack()->findChildren<CoverImageView*>()) {
      // A picture that could not be read counts as finished; otherwise one bad file would keep the
      // page loading for good.
      if (view->objectName().startsWith(QLatin1String("overview-")) && !view->showsImage() && !view->failedToRead()) {
        return true;
      }
    }
  }
  return false;
});

// Portrait-like pictures, each in its own colours.
QStringList paintedPictures(const QString& folder, int count) {
  QStringList paths;
  for (int i = 0; i < count; ++i) {
    QImage picture(480, 600, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, 600);
    // The hue moves on by 70 degrees per picture and wraps at 360, since fromHsv takes hues up to
    // 359: the fourth picture gets 250 here and 410 % 360 = 50 at the bottom.
    sky.setColorAt(0, QColor::fromHsv((40 + i * 70) % 360, 90, 230));
    sky.setColorAt(1, QColor::fromHsv((200 + i * 70) % 360, 160, 70));
    painter.fillRect(picture.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv((20 + i * 70) % 360, 60, 40));
    painter.drawEllipse(QRectF(150, 140, 180, 200));
    // Runs from 360 down to 660, past the picture's 600 rows, so the lower rounded corners are cut
    // off and the shape reads as shoulders under the head.
    painter.drawRoundedRect(QRectF(90, 360, 300, 300), 120, 120);
    // Painting ends before the image is saved below, while the painter would otherwise stay active
    // until the end of the pass.
    painter.end();
    paths << folder + QStringLiteral("/picture-%1.png").arg(i);
    picture.save(paths.last());
  }
  return paths;
}

// The list over its own providers, for states the tour's registry cannot
// give.
QWidget* listOver(std::vector<ProviderOverride> overrides) {
  auto providers = std::make_shared<ProviderContainer>(std::move(overrides));
  auto* screen = new ProjectListScreen(*providers, {});
  // The screen holds only a reference to the container. The connection's copy of the pointer keeps
  // the container alive until the destroyed signal, which QObject sends after the screen's own
  // destructor has run, so the screen can use its providers to the last.
  QObject::connect(screen, &QObject::destroyed, [providers] {});
  return screen;
}

// The list with a refused move's line at the foot of the window, in the
// danger colour, as the list shows it.
std::function<QWidget*()> refusedMove(ShellTour& tour, std::exception_ptr refusal) {
  // The tour is captured by reference and must outlive the scene; the refusal is held by value, so
  // each call can build a fresh window from it.
  return [&tour, refusal] {
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ProjectListScreen(*tour.container, {}));
    // Kept until the picture is taken, however long the list takes.
    (new NoticeHost(frame))->showFailure(ProjectListScreen::moveRefusalLine(refusal), std::chrono::hours(1));
    return frame;
  };
}

// Ready once the grid shows `cards` cards in `columns` columns.
std::function<bool(QWidget*)> gridShows(std::size_t cards, int columns) {
  return [cards, columns](QWidget* root) {
    auto* grid = root->findChild<ProjectGrid*>();
    // Both conditions are needed: the grid may exist before its cards are there, and the column
    // count follows from the width the grid has at this moment, not from the size the scene asked
    // for.
    return grid != nullptr && grid->cards().size() == cards && ProjectGrid::columnsFor(grid->width()) == columns;
  };
}

// Creates the projects at once, then returns scenes whose windows are built only when their
// functions are called. The list scenes rely on exactly these projects being there, so another
// project made here must be added to kListed, or those scenes never become ready. The scenes keep
// a reference to the tour.
std::vector<TourScene> projectScenes(ShellTour& tour) {
  // Ends up with the value for "Kabut di Lembah", the project created last. The delete prompt
  // finds its card by it, and the refused moves build their paths from it.
  QString last;
  for (const char* name : {"The Salt Roads", "Ashes of Talvenor", "Lanterns Under Ice", "Kabut di Lembah"}) {
    last = tour.createProject(QString::fromUtf8(name), QStringLiteral("A novel of the salt coast."));
  }
  // Saga and the four above.
  constexpr std::size_t kListed = 5;
  const auto list = [&tour](QSize size) {
    // The size is copied into the inner function, because the outer one's parameter is gone by the
    // time the scene is built.
    return [&tour, size] { return inFrame(new ProjectListScreen(*tour.container, {}), size); };
  };
  // Shared by the scene's ready check and its closing step, which are separate functions. The
  // QPointer turns null once the dialog is deleted, so neither touches a dead one.
  auto dialog = std::make_shared<QPointer<DeleteProjectDialog>>();
  std::vector<TourScene> scenes{
      {"projects-list", [&tour] { return new ProjectListScreen(*tour.container, {}); }, gridShows(kListed, 3)},
      {"projects-grid-one-column", list({640, 900}), gridShows(kListed, 1)},
      {"projects-grid-two-columns", list({1000, 900}), gridShows(kListed, 2)},
      {"projects-grid-four-columns", list({1720, 900}), gridShows(kListed, 4)},
      {"projects-delete-dialog", [&tour] { return new ProjectListScreen(*tour.container, {}); },
       [dialog, last](QWidget* root) {
         // The check is called repeatedly and drives the prompt itself. The first call that finds
         // the card triggers its delete entry, fills in the name and returns false; a later call
         // finds the dialog remembered and reports whether it is visible. Without the memory of
         // the dialog each call would trigger the entry again.
         if (*dialog == nullptr) *dialog = root->findChild<DeleteProjectDialog*>();
         if (*dialog != nullptr) return (*dialog)->isVisible();
         auto* card = root->findChild<ProjectCard*>(QStringLiteral("project-card-") + last);
         if (card == nullptr) return false;
         for (QAction* entry : card->menuButton()->menu()->actions()) {
           // The entry is picked by its data, not by its label or place in the menu, so rewording
           // or reordering the menu does not break the scene.
           if (entry->data().toString() == QLatin1String("delete")) entry->trigger();
         }
         if ((*dialog = root->findChild<DeleteProjectDialog*>()) != nullptr) {
           (*dialog)->nameField()->setText(QStringLiteral("Kabut di Lembah"));
         }
         return false;
       },
       [dialog] {
         if (*dialog != nullptr) (*dialog)->reject();
       }},
      {"projects-empty",
       [folder = std::make_shared<QTemporaryDir>()] {
         // The folder belongs to the scene's function and stays on disk as long as that function
         // does. It sits behind a shared pointer because QTemporaryDir cannot be copied, while a
         // std::function needs a copyable target.
         return listOver({projectPathsProvider.overrideWithValue(ProjectPaths::withRoot(folder->path()))});
       }},
      {"projects-load-failed",
       [] {
         auto failing = std::make_shared<ListedProjects>();
         // The repository is replaced as a whole, so the error state does not depend on a damaged
         // file on disk. The scene is ready only when the error widget exists.
         failing->failure = QStringLiteral("projects.json is unreadable");
         return listOver({projectRepositoryProvider.overrideWithValue(failing)});
       },
       [](QWidget* root) { return root->findChild<QWidget*>(QStringLiteral("project-list-error")) != nullptr; }},
      // A move refused while another program reads the project's database:
      // the line at the foot of the window, in the danger colour.
      {"projects-move-refused",
       refusedMove(tour, std::make_exception_ptr(sql::DatabaseInUseException(QStringLiteral("project.db")))),
       gridShows(kListed, 3)},
  };
  // The move's other refusals, each line in the move's one language.
  const QString usb = QStringLiteral("/media/usb/Projects");
  const QString package = usb + QStringLiteral("/") + last + QStringLiteral(".zelkproject");
  const struct {
    const char* scene;
    FileSystemException refusal;
  } refusals[] = {
      {"projects-move-refused-read-only",
       FileSystemException(FileSystemErrorKind::AccessDenied,
                           QStringLiteral("Destination volume does not accept writes (permission denied)"), usb, {})},
      {"projects-move-refused-no-space",
       FileSystemException(FileSystemErrorKind::NoSpace,
                           QStringLiteral("Destination volume has not enough space for the project (1048576 bytes "
                                          "free, 73400320 bytes needed)"),
                           usb, {})},
      {"projects-move-refused-exists",
       FileSystemException(FileSystemErrorKind::AlreadyExists, QStringLiteral("Move destination already exists"),
                           package, QStringLiteral("Cannot create a file when that file already exists"))},
      {"projects-move-refused-links",
       FileSystemException(FileSystemErrorKind::Other, QStringLiteral("Cross-volume move does not support symlinks"),
                           QStringLiteral("/home/penulis/Projects/") + last + QStringLiteral(".zelkproject/assets/refs"),
                           {})},
      {"projects-move-refused-copy-differs",
       FileSystemException(FileSystemErrorKind::Other,
                           QStringLiteral("Cross-volume copy verification failed: size database/project.db 0 != 4096"),
                           package + QStringLiteral(".xvol-staging"), {})},
  };
  for (const auto& refusal : refusals) {
    // make_exception_ptr copies the exception, so the scene does not depend on the local array,
    // which is gone when this function returns.
    scenes.push_back({refusal.scene, refusedMove(tour, std::make_exception_ptr(refusal.refusal)), gridShows(kListed, 3)});
  }
  const std::vector<TourScene> overview{
      {"project-create", [&tour] { return new CreateProjectScreen(*tour.container, {}); }},
      {"project-overview",
       [&tour] {
         const QString overview = tour.createPackage().projectId();
         // The sample rows are written before the poster is built, and the poster is given only
         // the tour's container, not the project's id.
         seedOverviewSample(tour.open(overview)->database(), overview);
         return new ProjectOverviewPoster(*tour.container);
       },
       [](QWidget* root) { return posterWordsShown(qobject_cast<ProjectOverviewPoster*>(root)); }},
      {"project-overview-pictures",
       [&tour, folder = std::make_shared<QTemporaryDir>()] {
         const QString overview = tour.createPackage().projectId();
         const QStringList pictures = paintedPictures(folder->path(), 4);
         // The first three pictures go in as one list and the fourth on its own, matching the
         // three asset thumbnails and one faction image of the moved scene below.
         seedOverviewPictures(tour.open(overview)->database(), overview, pictures.mid(0, 3), pictures.last());
         return new ProjectOverviewPoster(*tour.container);
       },
       [](QWidget* root) { return posterWordsShown(qobject_cast<ProjectOverviewPoster*>(root)); }},
      // Moved: the rows name the pictures at the package's earlier place,
      // where they are no more; the files are in the package now.
      {"project-overview-moved",
       [&tour, folder = std::make_shared<QTemporaryDir>()] {
         const ProjectPackage package = tour.createPackage();
         // Only the parent folder differs from the package's present place; the package folder
         // keeps its name, and the path inside it stays the same.
         const QString earlier = QStringLiteral("/home/ana/Zelk Projects/") + QFileInfo(package.root()).fileName();
         QStringList stored;
         const QStringList pictures = paintedPictures(folder->path(), 4);
         for (qsizetype i = 0; i < pictures.size(); ++i) {
           const QString inside = (i < 3 ? QStringLiteral("assets/asset_thumbnails/c%1_1.png")
                                         : QStringLiteral("assets/faction_images/f%1_1.png"))
                                      .arg(i);
           // QFile::copy does not create missing folders, so the target's folder is made first.
           QDir().mkpath(QFileInfo(package.root() + QLatin1Char('/') + inside).absolutePath());
           QFile::copy(pictures[i], package.root() + QLatin1Char('/') + inside);
           // The row gets the earlier path although the file was copied into the present package.
           // For the first picture both end in assets/asset_thumbnails/c0_1.png, and for the last
           // in assets/faction_images/f3_1.png.
           stored << earlier + QLatin1Char('/') + inside;
         }
         seedOverviewPictures(tour.open(package.projectId())->database(), package.projectId(), stored.mid(0, 3),
                              stored.last());
         return new ProjectOverviewPoster(*tour.container);
       },
       [](QWidget* root) { return posterWordsShown(qobject_cast<ProjectOverviewPoster*>(root)); }},
      {"project-overview-pictures-loading",
       [&tour, folder = std::make_shared<QTemporaryDir>()] {
         installRecordingPictureFormat();
         // Must come before the poster is built: a decode that started earlier could finish and
         // put a picture where the scene wants an empty box.
         holdRecordedDecodes(true);
         const QString overview = tour.createPackage().projectId();
         QStringList pictures;
         for (int i = 0; i < 4; ++i) {
           pictures << folder->filePath(QStringLiteral("camera-%1.jpg").arg(i));
           writeTextFile(pictures.last(), recordingPicture(QSize(6000, 4000)));
         }
         seedOverviewPictures(tour.open(overview)->database(), overview, pictures.mid(0, 3), pictures.last());
         auto* poster = new ProjectOverviewPoster(*tour.container);
         // The decodes are held for as long as the scene lasts, so without this mark the wait for
         // the overview pictures would not end.
         poster->setProperty(kShowsPicturesLoading, true);
         return poster;
       },
       [](QWidget* root) { return posterWordsShown(qobject_cast<ProjectOverviewPoster*>(root)); },
       [] { holdRecordedDecodes(false); }},
  };
  scenes.insert(scenes.end(), overview.begin(), overview.end());
  return scenes;
}

// Hands over the function, not its result: the projects and scenes are made only once there is a
// tour to call it with.
const TourScenes<ShellTour> kProjects("projects", projectScenes);

}  // namespace
}  // namespace zelk::testing
