// The asset library at "/assets" over a sample project: its three layouts,
// a multi-selection, the narrow filter bar, no results, its dialogs, and the
// first list on its way.
#include "database/project/project_database.h"
#include "features/assets/application/asset_pagination_controller.h"
#include "features/assets/application/project_assets_provider.h"
#include "features/assets/presentation/asset_browser_screen.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "shell/shell_tour_fixture.h"
#include "support/async/held_provider.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>

namespace zelk::testing {
namespace {

// Describes the pictures taken of the asset library: each scene names itself, builds a screen in a
// frame, says when it is ready and may tidy up afterwards. The constructor fills the project with
// sample assets, which every scene but the two loading ones shows. Readiness checks are written to
// be called again and again, and they also carry out the scene's one-time step, such as switching
// the layout or opening a dialog. They remember that step in a shared flag.
struct AssetLibraryTour : ShellTour {
  AssetLibraryTour() {
    session = open(project);
    struct Sample {
      const char* id;
      const char* name;
      const char* type;
      bool favorite;
      const char* tag;
    };
    const Sample samples[] = {
        {"s1", "Storm Lantern", "prop", true, "Ferry"},
        {"s2", "Ashen Blade", "weapon", true, "Hero"},
        {"s3", "Warden's Plate", "armor", false, "Hero"},
        {"s4", "Travel Cloak", "wardrobe", false, "Ferry"},
        {"s5", "Salt Marsh", "environment", false, ""},
        {"s6", "Moth Drake", "creature", true, ""},
        {"s7", "Signet Ring", "accessory", false, "Royal"},
        {"s8", "River Barge", "vehicle", false, "Ferry"},
        {"s9", "The Drowned Bell", "story", false, ""},
        {"s10", "Harbour at Dusk", "scene", false, ""},
        {"s11", "Bone Flute", "prop", false, ""},
        {"s12", "Spear of Reeds", "weapon", false, "Hero"},
    };
    for (const Sample& sample : samples) {
      // The doubled quote is SQL's way of writing one apostrophe inside a literal. Both times are
      // the constant 0, so the rows are the same on every run.
      session->database().execute(
          QStringLiteral("INSERT INTO assets (id, project_id, name, type, description, favorite, created_at, "
                         "updated_at) VALUES (?, ?, ?, ?, 'From the ferryman''s ledger.', ?, 0, 0)"),
          {QString::fromLatin1(sample.id), project, QString::fromUtf8(sample.name), QString::fromLatin1(sample.type),
           sample.favorite});
      // An empty tag stands for none, and no tag row is written for it.
      if (*sample.tag != '\0') {
        session->database().execute(QStringLiteral("INSERT INTO asset_tags (asset_id, tag) VALUES (?, ?)"),
                                    {QString::fromLatin1(sample.id), QString::fromLatin1(sample.tag)});
      }
    }
  }

  std::shared_ptr<ProjectSession> session;
};

// The library in a window of `size`.
std::function<QWidget*()> library(AssetLibraryTour& tour, QSize size) {
  // The tour is captured by reference and must outlive the returned function; the size is copied,
  // since the argument is gone by then.
  return [&tour, size] { return inFrame(new AssetBrowserScreen(*tour.container), size); };
}

// Ready once loaded and `prepare` has run on it.
std::function<bool(QWidget*)> loaded(std::function<void(AssetBrowserScreen&)> prepare = {}) {
  // A std::function may be copied, and a shared flag lets every copy know that `prepare` has run.
  auto done = std::make_shared<bool>(false);
  return [prepare, done](QWidget* root) {
    auto* screen = root->findChild<AssetBrowserScreen*>();
    if (screen == nullptr) return false;
    if (!*done) {
      if (screen->paging().source().empty()) return false;
      *done = true;
      if (prepare) prepare(*screen);
      // The check that runs `prepare` still answers no, so the change has until the next check to
      // be drawn. With a slow load the answers run: no while the source is empty, no on the
      // preparing call, then yes.
      return false;
    }
    return true;
  };
}

// Opens a dialog from the loaded screen; ready once it shows.
std::function<bool(QWidget*)> withDialog(std::function<void(AssetBrowserScreen&)> open) {
  auto opened = std::make_shared<bool>(false);
  return [open, opened](QWidget* root) {
    auto* screen = root->findChild<AssetBrowserScreen*>();
    if (screen == nullptr || screen->paging().source().empty()) return false;
    // Without the flag each further check would open another dialog on top of the first.
    if (!*opened) {
      *opened = true;
      // The flag is already set, so a check made while `open` is still running cannot open a
      // second one.
      open(*screen);
      return false;
    }
    QWidget* dialog = QApplication::activeModalWidget();
    return dialog != nullptr && dialog->isVisible();
  };
}

void closeDialog() {
  // With no modal widget the cast gives null and nothing happens.
  if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
}

std::vector<TourScene> libraryScenes(AssetLibraryTour& tour) {
  // Each scene holds its own load and lets it go once its picture is taken.
  const auto loading = [](QSize size) {
    // Shared, because the function that builds the screen and the one that releases the load both
    // need it after this lambda has returned.
    auto held = std::make_shared<HeldLoad<std::vector<db::Asset>>>();
    // The two sizes need different names: 1280 wide gives the plain one, and 560 falls below 760
    // and gets "-narrow".
    return TourScene{
        size.width() < 760 ? QStringLiteral("assets-library-loading-narrow") : QStringLiteral("assets-library-loading"),
        [held, size] {
          auto providers = std::make_shared<ProviderContainer>(
              std::vector<ProviderOverride>{held->overriding(projectAssetsProvider)});
          auto* screen = new AssetBrowserScreen(*providers);
          // The empty slot is there for its capture. It keeps the container alive until the screen
          // is destroyed; without it the container would go when this function returns, leaving
          // the screen with a dangling reference. QObject sends the signal after the screen's own
          // destructor has run, so the container outlasts that as well.
          QObject::connect(screen, &QObject::destroyed, [providers] {});
          return inFrame(screen, size);
        },
        [](QWidget* root) {
          auto* bar = root->findChild<QWidget*>(QStringLiteral("asset-browser-loading"));
          return bar != nullptr && bar->isVisible();
        },
        [held] {
          held->release();
          drainEvents();
        }};
  };
  return {
      loading({1280, 800}),
      loading({560, 800}),
      {QStringLiteral("assets-library-grid"), library(tour, {1280, 800}), loaded()},
      {QStringLiteral("assets-library-list"), library(tour, {1280, 800}),
       loaded([](AssetBrowserScreen& screen) { screen.setViewMode(AssetViewMode::list); })},
      {QStringLiteral("assets-library-compact"), library(tour, {1280, 800}),
       loaded([](AssetBrowserScreen& screen) { screen.setViewMode(AssetViewMode::compact); })},
      {QStringLiteral("assets-library-selection"), library(tour, {1280, 800}),
       loaded([](AssetBrowserScreen& screen) {
         // Nothing is selected at the start, so toggling these two selects them both.
         screen.toggleSelected(QStringLiteral("s2"));
         screen.toggleSelected(QStringLiteral("s6"));
       })},
      {QStringLiteral("assets-library-narrow"), library(tour, {560, 800}), loaded()},
      {QStringLiteral("assets-library-no-results"), library(tour, {1280, 800}),
       loaded([](AssetBrowserScreen& screen) {
         // No sample has this type, nor the term in its name, description or tags, so the list is
         // empty whether the term is read as a type or as plain words.
         screen.findChild<QLineEdit*>(QStringLiteral("asset-browser-search"))->setText(QStringLiteral("type:vfx"));
       })},
      {QStringLiteral("assets-library-create-dialog"), library(tour, {1280, 800}),
       withDialog([](AssetBrowserScreen& screen) {
         screen.findChild<QAbstractButton*>(QStringLiteral("asset-browser-create-fab"))->click();
       }),
       closeDialog},
      {QStringLiteral("assets-library-detail-dialog"), library(tour, {1280, 800}),
       withDialog([](AssetBrowserScreen& screen) { screen.tapAsset(QStringLiteral("s1")); }), closeDialog},
  };
}

// Constructing this object is what hands libraryScenes over, under the name "asset_library";
// nothing else here calls it.
const TourScenes<AssetLibraryTour> kLibraryScenes("asset_library", libraryScenes);

}  // namespace
}  // namespace zelk::testing
