// The project bible page over the sample bible, compact and wide, with
// another section chosen, its create dialogs, and in two other accents.
#include "bible/bible_tour_samples.h"
#include "features/bible/presentation/project_bible_screen.h"
#include "project_store/persistence/project_session.h"
#include "shell/shell_tour_fixture.h"
#include "support/tour/tour_scenes.h"

#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_theme_variant.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>

#include <optional>

namespace zelk::testing {
namespace {

// Loaded once no section still shows its loading text.
bool bibleLoaded(QWidget* root) {
  // A single label that still starts with this word, anywhere under the root, holds the scene
  // back.
  for (const QLabel* label : root->findChildren<QLabel*>()) {
    if (label->text().startsWith(QStringLiteral("Memuat"))) return false;
  }
  // The figures are counted after the first paint.
  for (const QLabel* label : root->findChildren<QLabel*>(QStringLiteral("bible-metric-value"))) {
    // A dash stands in a metric until its figure has been counted.
    if (label->text().startsWith(QStringLiteral("\u2014"))) return false;
  }
  // Before the page has built its labels both loops pass without finding anything, so the sample's
  // first faction must also be there.
  return root->findChild<QWidget*>(QStringLiteral("bible-faction-tour-faction-1")) != nullptr;
}

// Done once the bible has loaded; ready once `shown` holds.
struct BibleStep {
  // The defaults do nothing and accept at once, so a scene without a step is ready on the check
  // after the one that found the bible loaded.
  std::function<void(ProjectBibleScreen&)> act = [](ProjectBibleScreen&) {};
  std::function<bool(QWidget*)> shown = [](QWidget*) { return true; };
};

// Gives null both for a dialog that does not exist yet and for one that is hidden, so callers can
// simply check again later. The dialog must have the root among its ancestors to be found.
QDialog* openDialog(QWidget* root, const char* name) {
  auto* dialog = root->findChild<QDialog*>(QLatin1String(name));
  return dialog != nullptr && dialog->isVisible() ? dialog : nullptr;
}

// Ready is read back from the screen, so the scene waits until the screen itself reports the
// section.
BibleStep chooseSection(int index) {
  return {[index](ProjectBibleScreen& screen) { screen.selectSection(index); },
          [index](QWidget* root) { return root->findChild<ProjectBibleScreen*>()->selectedSection() == index; }};
}

// Clicks a button, waits for the dialog to become visible, then runs the fill once. The flag is
// shared because std::function copies its callable, and every copy must see that the fill has run.
BibleStep pressForDialog(const char* button, const char* dialog,
                         std::function<void(QDialog&)> fill = [](QDialog&) {}) {
  auto filled = std::make_shared<bool>(false);
  return {[button](ProjectBibleScreen& screen) {
            screen.findChild<QAbstractButton*>(QLatin1String(button))->click();
          },
          [dialog, fill, filled](QWidget* root) {
            QDialog* shown = openDialog(root, dialog);
            if (shown == nullptr) return false;
            // The flag is set before the fill is called, so a check made while the fill is running
            // cannot start it again.
            if (!*filled) {
              *filled = true;
              fill(*shown);
              // Reports not ready right after the fill, so its effects have until the next check
              // to appear. The click, the fill and the final yes thus fall on three separate
              // checks at least.
              return false;
            }
            return true;
          }};
}

std::vector<TourScene> bibleScenes(ShellTour& tour) {
  std::vector<TourScene> scenes;
  const QSize compact(600, 1600);
  const QSize wide(1280, 1100);
  const auto add = [&](const char* name, QSize size, BibleStep step = {},
                       std::optional<ZelkThemeVariant> accent = std::nullopt) {
    // One flag for each scene, held by pointer so that copies of the ready callback share it.
    auto acted = std::make_shared<bool>(false);
    // A scene is its name, a builder for the widget, a ready check that is called repeatedly, and
    // a cleanup. The callbacks hold the tour by reference, so it must outlive the returned scenes.
    scenes.push_back({QString::fromLatin1(name),
                      [&tour, size, accent]() -> QWidget* {
                        const std::shared_ptr<ProjectSession> session = tour.open(tour.project);
                        // The scenes share one project: the sample goes in once.
                        if (session->database()
                                .query(QStringLiteral("SELECT 1 FROM factions WHERE asset_id = 'tour-faction-1'"))
                                .empty()) {
                          seedBibleSample(session->database(), tour.project);
                        }
                        // Changes the accent and keeps the current light or dark mode. It comes
                        // before the screen is built, so the screen is created under the new
                        // theme.
                        if (accent) {
                          const bool dark = ZelkThemeContext::theme().isDark();
                          ZelkThemeContext::instance().apply(dark ? darkTheme(*accent) : lightTheme(*accent));
                        }
                        return inFrame(new ProjectBibleScreen(*tour.container), size);
                      },
                      [step, acted](QWidget* root) {
                        // The step waits for loading because it looks up buttons and the screen by
                        // name and uses them directly.
                        if (!bibleLoaded(root)) return false;
                        if (!*acted) {
                          *acted = true;
                          step.act(*root->findChild<ProjectBibleScreen*>());
                          // Gives the page at least one more round before the step's own condition
                          // is asked.
                          return false;
                        }
                        return step.shown(root);
                      },
                      [&tour, accent] {
                        // Runs before the project is closed, so no dialog of this scene stays open
                        // over a closed project or into the next scene.
                        for (const char* name : {"create-faction-dialog", "create-relationship-dialog"}) {
                          for (auto* dialog : QApplication::topLevelWidgets()) {
                            if (dialog->objectName() == QLatin1String(name) && dialog->isVisible()) {
                              static_cast<QDialog*>(dialog)->reject();
                            }
                          }
                        }
                        drainEvents();
                        // Puts the purple accent back for the scenes that follow, again keeping
                        // light or dark as it is.
                        if (accent) {
                          const bool dark = ZelkThemeContext::theme().isDark();
                          ZelkThemeContext::instance().apply(dark ? darkTheme(ZelkThemeVariant::zelkPurple)
                                                                  : lightTheme(ZelkThemeVariant::zelkPurple));
                        }
                        // Waits for the close to finish, since the next scene's builder opens the
                        // same project again.
                        blockingWait(tour.container->notifier(projectSessionProvider)->closeProject());
                      }});
  };
  add("bible-compact", compact);
  add("bible-wide", wide);
  // The section chosen marks its chip or drop-down entry only.
  add("bible-compact-canon-conflicts", compact, chooseSection(5));
  add("bible-wide-timeline", wide, chooseSection(4));
  add("bible-create-faction-dialog", wide, pressForDialog("bible-faction-add", "create-faction-dialog"));
  // Presses save with no field filled in. The ready check still needs the dialog to be visible, so
  // the scene relies on the dialog staying open after that press.
  add("bible-create-faction-dialog-error", wide,
      pressForDialog("bible-faction-add", "create-faction-dialog", [](QDialog& dialog) {
        dialog.findChild<QAbstractButton*>(QStringLiteral("create-faction-save"))->click();
      }));
  add("bible-create-relationship-dialog", wide,
      pressForDialog("bible-relation-add", "create-relationship-dialog", [](QDialog& dialog) {
        // Takes the first and second entries, so the two ends are picked by different positions.
        dialog.findChild<QComboBox*>(QStringLiteral("relationship-source"))->setCurrentIndex(0);
        dialog.findChild<QComboBox*>(QStringLiteral("relationship-target"))->setCurrentIndex(1);
      }));
  // Another accent than the purple the rest of the tour wears.
  add("bible-wide-ocean", wide, {}, ZelkThemeVariant::ocean);
  // Combines a section step with an accent: the accent is applied while building, the section
  // chosen after loading.
  add("bible-compact-ember", compact, chooseSection(1), ZelkThemeVariant::ember);
  return scenes;
}

// Hands over the function and not its result, because the scenes need a ShellTour to be built.
const TourScenes<ShellTour> kBible("bible", bibleScenes);

}  // namespace
}  // namespace zelk::testing
