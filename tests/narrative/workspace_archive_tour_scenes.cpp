// The novel workspace archive's option dialogs over the story workspace's
// export section, and the linked-characters card with links, without links
// and with its error.
#include "core/async/launch.h"
#include "core/errors.h"
#include "features/novel_workspaces/presentation/workspace_archive_dialogs.h"
#include "features/novel_workspaces/presentation/workspace_projection_card.h"
#include "shell/shell_tour_fixture.h"
#include "support/tour/tour_scenes.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zelk::testing {
namespace {

// Adds nothing to TourFixture; it is the type that ties archiveScenes to TourScenes below, and
// archiveScenes leaves its reference unnamed because no scene reads it.
struct ArchiveTour : TourFixture {};

// Takes 0 to 3 links: both tables hold three entries and the index isn't checked. Link ids count
// from zero, so three links are l0, l1 and l2, and zero links give an empty projection.
WorkspaceProjection tourProjection(int links) {
  std::vector<NovelCharacterLink> list;
  const DateTime at = DateTime::utcFromFields(2026, 1, 1);
  const char* const ids[] = {"ilse-varn", "orren-dal", "wren"};
  const char* const roles[] = {"Protagonist", "Antagonist", "Character"};
  for (int i = 0; i < links; ++i) {
    list.emplace_back(QStringLiteral("l%1").arg(i), QStringLiteral("novel"), QString::fromLatin1(ids[i]),
                      QString::fromLatin1(ids[i]), LinkMode::reference, QString::fromLatin1(roles[i]),
                      QStringLiteral("visible"), at, at);
  }
  return WorkspaceProjection(QStringLiteral("novel"), std::move(list));
}

QCoro::Task<WorkspaceProjection> loadWith(int links) { co_return tourProjection(links); }
// The co_return after the throw is never reached, but it makes this a coroutine, so the error is
// kept in the task and comes out where the card awaits it, not at the call.
QCoro::Task<std::optional<WorkspaceProjection>> failingLink(QString) {
  throw StateError(QStringLiteral("link failed"));
  co_return std::nullopt;
}
QCoro::Task<std::optional<QString>> embedded() { co_return QStringLiteral("embedded_snapshot"); }

// The layout makes the content a child of the frame, and the stretch below it takes the spare
// height, so a short card keeps its own height at the top.
QWidget* page(QWidget* content) {
  auto* frame = new QWidget;
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(24, 24, 24, 24);
  column->addWidget(content);
  column->addStretch(1);
  return inFrame(frame, QSize(560, 420));
}

// Opens a dialog once over the scene; ready when it is shown.
TourScene dialogScene(const char* name, std::function<void(QWidget*)> open, std::function<bool(QDialog*)> ready) {
  // Shared because the build and ready callbacks are separate closures that must see one flag.
  // Building the scene resets it, so a scene built again opens its dialog again.
  auto opened = std::make_shared<bool>(false);
  return {QString::fromLatin1(name), [opened] {
            *opened = false;
            return page(new QLabel(QStringLiteral("Export Novel")));
          },
          [opened, open, ready](QWidget* root) {
            // The first poll only opens the dialog and reports not ready; later polls look for it.
            // Without the flag each poll would stack another dialog.
            if (!*opened) {
              *opened = true;
              open(root);
              return false;
            }
            // With no modal widget, or one that isn't a dialog, the cast gives null and the scene
            // goes on waiting.
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            return dialog != nullptr && dialog->isVisible() && ready(dialog);
          },
          [] {
            // Closes the dialog through its reject path, so it doesn't stay modal over what
            // follows; nothing happens when none is open.
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
          }};
}

std::vector<TourScene> archiveScenes(ArchiveTour&) {
  return {
      dialogScene(
          "workspace-export-options-dialog",
          [](QWidget* root) { async::launch(showWorkspaceExportOptionsDialog(root)); },
          [](QDialog* dialog) {
            // The choice is made while checking readiness, and a repeated poll does no harm, since
            // clicking a checked radio button leaves it checked. The scene counts as ready even
            // when the button isn't found.
            if (auto* fork = dialog->findChild<QRadioButton*>(QStringLiteral("embeddedSnapshot"))) fork->click();
            return true;
          }),
      dialogScene(
          "workspace-import-options-dialog",
          [](QWidget* root) { async::launch(showWorkspaceImportOptionsDialog(root, embedded)); },
          [](QDialog* dialog) {
            // The dialog being shown isn't enough here: the label must be visible too, so the
            // scene waits for that part of the dialog.
            auto* label = dialog->findChild<QLabel*>(QStringLiteral("representation-label"));
            return label != nullptr && label->isVisible();
          }),
      {"workspace-projection-card-links",
       [] { return page(new WorkspaceProjectionCard([] { return loadWith(3); }, {})); },
       [](QWidget* root) { return root->findChild<QLabel*>(QStringLiteral("linked-character-l2")) != nullptr; }},
      {"workspace-projection-card-empty",
       [] {
         return page(new WorkspaceProjectionCard([] { return loadWith(0); },
                                                 [](QString) -> QCoro::Task<std::optional<WorkspaceProjection>> {
                                                   return failingLink(QString());
                                                 }));
       },
       [](QWidget* root) { return root->findChild<QPushButton*>(QStringLiteral("link-character-button")) != nullptr; }},
      {"workspace-projection-card-error",
       [] {
         return page(new WorkspaceProjectionCard([] { return loadWith(1); }, failingLink));
       },
       [](QWidget* root) {
         auto* card = root->findChild<WorkspaceProjectionCard*>();
         if (card == nullptr) return false;
         // Asks for a link, which failingLink refuses, on each poll until the card holds an error;
         // from then on the card is left alone.
         if (!card->error()) card->addLink();
         return card->error().has_value();
       }},
  };
}

// Constructed during static initialization, so the scenes need no call from elsewhere in this
// file.
const TourScenes<ArchiveTour> kArchive("workspace_archive", archiveScenes);

}  // namespace
}  // namespace zelk::testing
