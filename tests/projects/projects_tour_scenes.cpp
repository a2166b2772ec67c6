// The project screens: the list (with projects at the widths that give the
// grid one, two and four columns, empty, and failed to load), the delete
// prompt, the creation form and the overview poster with data.
#include "dashboard/dashboard_fixture.h"
#include "features/projects/presentation/create_project_screen.h"
#include "features/projects/presentation/delete_project_dialog.h"
#include "features/projects/presentation/project_card.h"
#include "features/projects/presentation/project_grid.h"
#include "features/projects/presentation/project_list_screen.h"
#include "design_system/notice_host.h"
#include "projects/overview_sample.h"
#include "shell/shell_tour_fixture.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk::testing {
namespace {

// The list over its own providers, for states the tour's registry cannot
// give.
QWidget* listOver(std::vector<ProviderOverride> overrides) {
  auto providers = std::make_shared<ProviderContainer>(std::move(overrides));
  auto* screen = new ProjectListScreen(*providers, {});
  QObject::connect(screen, &QObject::destroyed, [providers] {});
  return screen;
}

// Ready once the grid shows `cards` cards in `columns` columns.
std::function<bool(QWidget*)> gridShows(std::size_t cards, int columns) {
  return [cards, columns](QWidget* root) {
    auto* grid = root->findChild<ProjectGrid*>();
    return grid != nullptr && grid->cards().size() == cards && ProjectGrid::columnsFor(grid->width()) == columns;
  };
}

std::vector<TourScene> projectScenes(ShellTour& tour) {
  QString last;
  for (const char* name : {"The Salt Roads", "Ashes of Talvenor", "Lanterns Under Ice", "Kabut di Lembah"}) {
    last = tour.createProject(QString::fromUtf8(name), QStringLiteral("A novel of the salt coast."));
  }
  // Saga and the four above.
  constexpr std::size_t kListed = 5;
  const auto list = [&tour](QSize size) {
    return [&tour, size] { return inFrame(new ProjectListScreen(*tour.container, {}), size); };
  };
  auto dialog = std::make_shared<QPointer<DeleteProjectDialog>>();
  return {
      {"projects-list", [&tour] { return new ProjectListScreen(*tour.container, {}); }, gridShows(kListed, 3)},
      {"projects-grid-one-column", list({640, 900}), gridShows(kListed, 1)},
      {"projects-grid-two-columns", list({1000, 900}), gridShows(kListed, 2)},
      {"projects-grid-four-columns", list({1720, 900}), gridShows(kListed, 4)},
      {"projects-delete-dialog", [&tour] { return new ProjectListScreen(*tour.container, {}); },
       [dialog, last](QWidget* root) {
         if (*dialog == nullptr) *dialog = root->findChild<DeleteProjectDialog*>();
         if (*dialog != nullptr) return (*dialog)->isVisible();
         auto* card = root->findChild<ProjectCard*>(QStringLiteral("project-card-") + last);
         if (card == nullptr) return false;
         for (QAction* entry : card->menuButton()->menu()->actions()) {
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
         return listOver({projectPathsProvider.overrideWithValue(ProjectPaths::withRoot(folder->path()))});
       }},
      {"projects-load-failed",
       [] {
         auto failing = std::make_shared<ListedProjects>();
         failing->failure = QStringLiteral("projects.json is unreadable");
         return listOver({projectRepositoryProvider.overrideWithValue(failing)});
       },
       [](QWidget* root) { return root->findChild<QWidget*>(QStringLiteral("project-list-error")) != nullptr; }},
      // A move refused while another program reads the project's database:
      // the line at the foot of the window, in the danger colour.
      {"projects-move-refused",
       [&tour] {
         auto* frame = new QWidget;
         auto* layout = new QVBoxLayout(frame);
         layout->setContentsMargins(0, 0, 0, 0);
         auto* screen = new ProjectListScreen(*tour.container, {});
         layout->addWidget(screen);
         // Kept until the picture is taken, however long the list takes.
         (new NoticeHost(frame))
             ->showFailure(QStringLiteral("Tidak dapat memindah proyek: program lain sedang membaca basis data "
                                          "proyek ini; tutup program itu lalu coba lagi"),
                           std::chrono::hours(1));
         return frame;
       },
       gridShows(kListed, 3)},
      {"project-create", [&tour] { return new CreateProjectScreen(*tour.container, {}); }},
      {"project-overview",
       [&tour] {
         const QString overview = tour.createPackage().projectId();
         seedOverviewSample(tour.open(overview)->database(), overview);
         return new ProjectOverviewPoster(*tour.container);
       },
       [](QWidget* root) { return posterWordsShown(qobject_cast<ProjectOverviewPoster*>(root)); }},
  };
}

const TourScenes<ShellTour> kProjects("projects", projectScenes);

}  // namespace
}  // namespace zelk::testing
