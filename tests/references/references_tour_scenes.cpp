// The reference library over sample pictures, wide and compact, "/references"
// with no references and with a list that failed to load, the import dialog
// with its errors, and the comparison in each of its modes.
#include "core/errors.h"
#include "core/images/cover_image_cache.h"
#include "core/state/provider_container.h"
#include "features/references/application/reference_providers.h"
#include "features/references/presentation/project_reference_library_screen.h"
#include "features/references/presentation/reference_comparison_screen.h"
#include "features/references/presentation/reference_import_dialog.h"
#include "features/references/presentation/reference_library_screen.h"
#include "features/references/presentation/reference_list_model.h"
#include "references/reference_test_support.h"
#include "references/reference_tour_samples.h"
#include "shell/shell_tour_fixture.h"
#include "support/async/held_provider.h"
#include "support/tour/tour_scenes.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

namespace zelk::testing {
namespace {

// Thumbnails are decoded when a card is first painted.
const TourLoading kThumbnails("reference thumbnails", [](QWidget* page) {
  const QList<ReferenceLibraryScreen*> screens = page->findChildren<ReferenceLibraryScreen*>();
  return std::any_of(screens.begin(), screens.end(), [](ReferenceLibraryScreen* screen) {
    if (!screen->isVisible()) return false;
    // Grabbing the viewport paints the cards even if no paint event has come yet, and that
    // painting starts the decoding. Asking isDecoding() before the grab could answer false simply
    // because nothing had been requested.
    screen->grid()->viewport()->grab();
    return screen->model()->isDecoding();
  });
});
const TourLoading kComparisonImages("comparison images", [](QWidget* page) {
  // A hidden comparison does not count as loading, so a page without a visible one is ready at
  // once.
  const QList<ReferenceComparisonScreen*> screens = page->findChildren<ReferenceComparisonScreen*>();
  return std::any_of(screens.begin(), screens.end(),
                     [](ReferenceComparisonScreen* screen) { return screen->isVisible() && !screen->isSettled(); });
});

// Owns the picture files and the models that point at them. The scenes keep a reference to this
// object and read it when they are built, so it has to outlive them.
struct ReferenceTour : TourFixture {
  QTemporaryDir dir;
  std::vector<ReferenceModel> samples;

  ReferenceTour() {
    // Row order is part of the contract: comparison() takes pictures 0 and 3, the face and the
    // full figure. The last row is marked missing, so its model names a file that is never written
    // and its hue goes unused.
    const struct {
      const char* name;
      ReferenceType type;
      int hue;
      int priority;
      bool primary;
      bool missing;
    } rows[] = {
        {"Ilse, three-quarter face", ReferenceType::face, 20, 3, true, false},
        {"Ilse, braided hair", ReferenceType::hair, 45, 2, false, false},
        {"Ilse, travelling cloak", ReferenceType::wardrobe, 200, 2, false, false},
        {"Ilse, full figure", ReferenceType::fullBody, 280, 1, false, false},
        {"Salt-road lantern", ReferenceType::accessory, 120, 1, false, false},
        {"Harbour at dusk", ReferenceType::environment, 230, 0, false, false},
        {"Old pose study", ReferenceType::pose, 0, 0, false, true},
    };
    int index = 0;
    for (const auto& row : rows) {
      const QString name = QString::fromUtf8(row.name);
      QString path = dir.filePath(QStringLiteral("sample-%1.png").arg(index));
      if (!row.missing) paintSamplePicture(path, row.hue, toText(row.type));
      // The id takes the index before it is incremented, so row 0 gets both sample-0.png and the
      // id "sample-0".
      samples.push_back(sampleReference(QStringLiteral("sample-%1").arg(index++), name, row.type, path, row.priority,
                                        row.primary));
    }
  }
  // at() throws for an index outside the samples; a negative one becomes a huge size_t and throws
  // as well.
  QString picture(int index) const { return samples.at(static_cast<std::size_t>(index)).filePath; }
};

QWidget* library(ReferenceTour& tour, QSize size) {
  auto* screen = new ReferenceLibraryScreen;
  // Both actions are coroutines that finish at once without doing anything, so using the screen
  // changes no data.
  screen->setActions([](const ReferenceImportDraft&) -> QCoro::Task<void> { co_return; },
                     [](const ReferenceModel&) -> QCoro::Task<void> { co_return; });
  screen->setReferences(tour.samples);
  return inFrame(screen, size);
}

ProviderOverride unreadableReferences() {
  return failingLoad(projectReferencesProvider,
                     StateError(QStringLiteral("The project database could not be read: disk I/O error")));
}

// "/references" over a list the provider gives as `references`; the screen
// keeps its own container.
QWidget* projectLibrary(ProviderOverride references, QSize size) {
  auto providers = std::make_shared<ProviderContainer>(std::vector<ProviderOverride>{std::move(references)});
  auto* screen = new ProjectReferenceLibraryScreen(*providers);
  // The screen is built on a reference to the container, so the container must live longer. The
  // connection's lambda holds a shared pointer to it, and Qt drops the connection only in the
  // QObject base destructor, after the screen's own destructor has run.
  QObject::connect(screen, &QObject::destroyed, [providers] {});
  return inFrame(screen, size);
}

// False both when the widget is absent and when it exists but is hidden. isVisible() also needs
// every ancestor to be shown, so this holds only once the page is on screen.
bool showsEmpty(QWidget* root) {
  auto* empty = root->findChild<QWidget*>(QStringLiteral("reference-empty"));
  return empty != nullptr && empty->isVisible();
}

bool showsFailure(QWidget* root) {
  auto* failure = root->findChild<QWidget*>(QStringLiteral("reference-library-error"));
  return failure != nullptr && failure->isVisible();
}

// The lambda keeps the `mode` pointer and a reference to the tour, not copies, so pass a string
// literal and a tour that outlives the scene. `mode` must be the ending of a mode button's object
// name, since findChild gives null for an unknown one.
TourScene comparison(ReferenceTour& tour, const char* name, const char* mode, int overlayPercent = 50) {
  return {QString::fromLatin1(name), [&tour, mode, overlayPercent] {
            auto* screen = new ReferenceComparisonScreen(tour.picture(0), tour.picture(3));
            screen->findChild<QPushButton*>(QStringLiteral("comparison-mode-") + QLatin1String(mode))->click();
            // Set after the mode is chosen, and in side-by-side mode too, where the default of 50
            // is passed along.
            screen->slider()->setValue(overlayPercent);
            return inFrame(screen, QSize(1100, 720));
          }};
}

// Only describes the scenes: each widget is made when its lambda runs, so every scene starts from
// a new screen. Scenes that name showsEmpty or showsFailure carry a check that the expected state
// is really on view.
std::vector<TourScene> referenceScenes(ReferenceTour& tour) {
  return {
      {"reference-library", [&tour] { return library(tour, QSize(1280, 760)); }},
      {"reference-library-compact", [&tour] { return library(tour, QSize(560, 820)); }},
      {"reference-library-empty",
       [] { return projectLibrary(projectReferencesProvider.overrideWithValue({}), QSize(1280, 760)); }, showsEmpty},
      {"reference-library-empty-compact",
       [] { return projectLibrary(projectReferencesProvider.overrideWithValue({}), QSize(560, 820)); }, showsEmpty},
      {"reference-library-failed",
       [] { return projectLibrary(unreadableReferences(), QSize(1280, 760)); },
       showsFailure},
      {"reference-library-failed-compact",
       [] { return projectLibrary(unreadableReferences(), QSize(560, 820)); },
       showsFailure},
      {"reference-import-dialog-errors",
       [] {
         // Only the owner is filled in before submitting, so the errors come from the fields left
         // untouched. Submitting before the dialog is framed means they are already there when the
         // scene is returned.
         auto* dialog = new ReferenceImportDialog;
         dialog->findChild<QLineEdit*>(QStringLiteral("reference-import-owner"))->setText(QStringLiteral("ilse"));
         dialog->submit();
         return dialogInFrame(dialog);
       }},
      comparison(tour, "reference-comparison-side-by-side", "sideBySide"),
      comparison(tour, "reference-comparison-overlay", "overlay", 35),
      comparison(tour, "reference-comparison-swipe", "swipe"),
  };
}

// Nothing else here calls referenceScenes; this namespace-scope object is given the function when
// it is constructed at program start.
const TourScenes<ReferenceTour> kReferences("references", referenceScenes);

}  // namespace
}  // namespace zelk::testing
