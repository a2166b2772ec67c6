/*
 * Keeps one body widget in step with the project list provider: a loading bar, an error text, an
 * empty state or a scrolling grid of cards. The watcher calls refresh(), which compares the new
 * value with what is on screen and hands a fresh widget to showBody() only when something changed.
 * Card actions come back to member functions through a QPointer guard. Opening sets the current
 * project and navigates; deleting, moving and setting a cover ask the user first, then run as
 * coroutines that call the controller and report in a notice. Since the screen can go away while
 * one waits, they test the guard again after each await.
 */
#include "features/projects/presentation/project_list_screen.h"

#include "core/async/launch_action.h"
#include "core/diagnostics/error_hooks.h"
#include "core/errors.h"
#include "core/platform/file_dialogs.h"
#include "core/state/provider_watcher.h"
#include "database/sql/database_log.h"
#include "design_system/zelk_button.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "features/projects/application/project_controller.h"
#include "features/projects/application/project_providers.h"
#include "features/projects/presentation/delete_project_dialog.h"
#include "features/projects/presentation/project_card.h"
#include "features/projects/presentation/project_empty_state.h"
#include "features/projects/presentation/project_grid.h"
#include "features/projects/presentation/project_notice.h"
#include "shared/widgets/themed_label.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

namespace {

const QString kCreateLocation = QStringLiteral("/projects/create");

// The move's line is Indonesian; each refusal it can name completes it in
// the same language, with the place it concerns.
QString moveFailureText(const std::exception_ptr& failure) {
  // Rethrowing is how the type behind an exception_ptr is found, so `failure` must hold an
  // exception: rethrowing a null pointer is undefined.
  try {
    std::rethrow_exception(failure);
  } catch (const MoveNotReopenedError& error) {
    // Both halves go through this function again, so the line reads as the move's failure, then
    // why the project could not be reopened.
    return moveFailureText(error.moveFailure()) + QStringLiteral(". Proyek tidak dapat dibuka lagi: ") +
           moveFailureText(error.reopenFailure());
  } catch (const sql::DatabaseInUseException&) {
    return QStringLiteral("program lain sedang membaca basis data proyek ini; tutup program itu lalu coba lagi");
  } catch (const FileSystemException& error) {
    const QString at = QStringLiteral(": ") + error.path();
    const QString& operation = error.operation();
    // The operation's wording is tested before the kind because it tells more than the kind does.
    // These literals must match the text the exception carries; one that no longer matches falls
    // through to the general line for its kind.
    if (operation.startsWith(QLatin1String("Destination volume does not accept writes"))) {
      return QStringLiteral("volume tujuan tidak menerima tulisan (izin ditolak)") + at;
    }
    if (operation.startsWith(QLatin1String("Destination volume has not enough space"))) {
      // Carries the two figures into the translated line: "(100 bytes free, 250 bytes needed)"
      // becomes " (100 bita kosong, 250 bita diperlukan)". Without a match the amounts are left
      // out and the rest of the line still stands.
      static const QRegularExpression figures(QStringLiteral("\\((\\d+) bytes free, (\\d+) bytes needed\\)"));
      const QRegularExpressionMatch match = figures.match(operation);
      const QString amounts = match.hasMatch() ? QStringLiteral(" (%1 bita kosong, %2 bita diperlukan)")
                                                     .arg(match.captured(1), match.captured(2))
                                               : QString();
      return QStringLiteral("ruang di volume tujuan tidak cukup untuk proyek ini") + amounts + at;
    }
    if (operation == QLatin1String("Move destination already exists")) {
      return QStringLiteral("di tujuan sudah ada folder dengan nama yang sama") + at;
    }
    if (operation == QLatin1String("Cross-volume move does not support symlinks")) {
      return QStringLiteral("proyek berisi tautan simbolik, yang tidak dapat dipindah ke volume lain") + at;
    }
    if (operation.startsWith(QLatin1String("Cross-volume copy verification failed"))) {
      return QStringLiteral("salinan di volume tujuan tidak sama dengan aslinya, jadi proyek tetap di tempatnya") + at;
    }
    // Reached when no known wording matched; the kind alone picks the line, and a kind not listed
    // gets the general one.
    switch (error.kind()) {
      case FileSystemErrorKind::AccessDenied:
        return QStringLiteral("izin ditolak") + at;
      case FileSystemErrorKind::NoSpace:
        return QStringLiteral("ruang disk tidak cukup") + at;
      case FileSystemErrorKind::AlreadyExists:
        return QStringLiteral("sudah ada berkas atau folder dengan nama itu") + at;
      case FileSystemErrorKind::NotFound:
        return QStringLiteral("berkas atau folder tidak ditemukan") + at;
      case FileSystemErrorKind::Busy:
        return QStringLiteral("berkas atau folder sedang dipakai program lain") + at;
      default:
        return QStringLiteral("berkas atau folder tidak dapat diubah") + at;
    }
  } catch (const StateError& error) {
    // Takes the project out of the message: "Project abc is not registered" gives "proyek abc
    // tidak terdaftar". Other state errors keep the common error text.
    static const QRegularExpression unregistered(QStringLiteral("^Project (.*) is not registered$"));
    const QRegularExpressionMatch match = unregistered.match(error.message());
    if (match.hasMatch()) return QStringLiteral("proyek ") + match.captured(1) + QStringLiteral(" tidak terdaftar");
    return userErrorText(failure);
  } catch (...) {
    // Exceptions of other types end here, so the caller gets a line to show instead of the
    // rethrown exception.
    return userErrorText(failure);
  }
}

}  // namespace

ProjectListScreen::ProjectListScreen(ProviderContainer& providers, Navigate go, QWidget* parent)
    : QWidget(parent), m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })), m_go(std::move(go)) {
  setObjectName(QStringLiteral("project-list-screen"));
  // A plain QWidget subclass paints a style sheet background only with this attribute.
  setAttribute(Qt::WA_StyledBackground);
  setSurfaceRole(this, QStringLiteral("canvas"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  layout->setSpacing(0);

  auto* header = new QHBoxLayout;
  auto* titles = new QVBoxLayout;
  titles->setSpacing(4);
  auto* title = new ThemedLabel(QStringLiteral("Projects"), 26, 700, primaryText);
  title->setObjectName(QStringLiteral("project-list-title"));
  titles->addWidget(title);
  titles->addWidget(new ThemedLabel(QStringLiteral("Create and manage your universes."), 14, 400, secondaryText));
  // The stretch gives the titles the spare width, which holds the button at the right edge.
  header->addLayout(titles, 1);
  auto* create = new ZelkButton(
      QStringLiteral("New Project"),
      [this] {
        if (m_go) m_go(kCreateLocation);
      },
      QStringLiteral("add"));
  create->setObjectName(QStringLiteral("new-project-button"));
  header->addWidget(create, 0, Qt::AlignVCenter);
  layout->addLayout(header);
  layout->addSpacing(kHeaderGap);

  // The body has a layout of its own, so showBody() can swap its widget without touching the
  // header; the stretch gives it the height left over.
  m_bodyLayout = new QVBoxLayout;
  m_bodyLayout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(m_bodyLayout, 1);
  // Comes last because refresh() puts its widget into m_bodyLayout, which must exist by then.
  m_watcher->refreshNow();
}

ProjectListScreen::~ProjectListScreen() = default;

QString ProjectListScreen::moveRefusalLine(const std::exception_ptr& failure) {
  return QStringLiteral("Tidak dapat memindah proyek: ") + moveFailureText(failure);
}

// Tests the error first, then a value, and treats what is left as loading. Each branch returns
// early when the screen already shows that state, so repeated notifications neither rebuild
// widgets nor lose the scroll position.
void ProjectListScreen::refresh() {
  const AsyncValue<std::vector<ProjectModel>> list = m_watcher->watch(projectControllerProvider);
  if (list.isError()) {
    // Forgets the list, so that the same projects arriving after an error count as a change and
    // replace the error text.
    m_shownProjects.reset();
    const QString text = userErrorText(list.errorOrNull());
    if (m_shown == Shown::error && m_shownError == text) return;
    m_shownError = text;
    auto* message = new ThemedLabel(text, 14, 400, secondaryText);
    message->setObjectName(QStringLiteral("project-list-error"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    showBody(message, Shown::error);
    return;
  }
  // A reload keeps the list it had on screen.
  if (const std::vector<ProjectModel>* projects = list.valueOrNull()) {
    // An unset m_shownProjects equals no list, not even an empty one, so a first empty result
    // still brings up the empty state.
    if (m_shownProjects == *projects) return;
    m_shownProjects = *projects;
    if (projects->empty()) {
      showBody(new ProjectEmptyState([this] {
                 if (m_go) m_go(kCreateLocation);
               }),
               Shown::empty);
    } else {
      showBody(buildGrid(*projects), Shown::grid);
    }
    return;
  }
  if (m_shown == Shown::loading) return;
  // As with an error, the list that follows must be built even if it equals the earlier one.
  m_shownProjects.reset();
  auto* loading = new QWidget;
  loading->setObjectName(QStringLiteral("project-list-loading"));
  auto* centre = new QVBoxLayout(loading);
  auto* progress = new QProgressBar;
  // A range of 0 to 0 makes the bar a busy indicator without a percentage.
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setFixedWidth(160);
  centre->addWidget(progress, 0, Qt::AlignCenter);
  showBody(loading, Shown::loading);
}

// Takes over `body`, which becomes a child of the screen when it joins the layout, and records its
// state for the early returns in refresh(). The old body goes through deleteLater(), so a handler
// of one of its cards that is still running can finish first.
void ProjectListScreen::showBody(QWidget* body, Shown shown) {
  if (m_body != nullptr) {
    m_bodyLayout->removeWidget(m_body);
    m_body->deleteLater();
  }
  m_body = body;
  m_shown = shown;
  m_bodyLayout->addWidget(body, 1);
}

// Returns the scroll area without a parent; the caller must place it in a layout, as refresh()
// does through showBody().
QWidget* ProjectListScreen::buildGrid(const std::vector<ProjectModel>& projects) {
  auto* grid = new ProjectGrid;
  const QPointer<ProjectListScreen> self(this);
  // Turns a member function into a card action. The action holds the guard rather than `this`, so
  // a call after the screen is gone does nothing.
  const auto act = [self](void (ProjectListScreen::*method)(const ProjectModel&)) {
    return [self, method](const ProjectModel& project) {
      if (self) (self->*method)(project);
    };
  };
  // The desktop platform always has a local file system, so moving and
  // setting a cover are always offered.
  const ProjectCard::Actions actions{.open = act(&ProjectListScreen::openProject),
                                     .remove = act(&ProjectListScreen::confirmDelete),
                                     .move = act(&ProjectListScreen::startMove),
                                     .setCover = act(&ProjectListScreen::pickCover)};
  for (const ProjectModel& project : projects) grid->addCard(new ProjectCard(project, actions));

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(grid);
  // Takes the surplus height, so a few cards stay at the top instead of being spread down the
  // page.
  column->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("project-list-scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  // Makes the content follow the viewport's width, from which the grid works out its columns; with
  // a fixed content width the column count would not react to the window.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(content);
  scroll->viewport()->setAutoFillBackground(false);
  // Must follow setWidget(), which turns the content's background filling on. With both fills off
  // the screen's canvas shows through.
  content->setAutoFillBackground(false);
  return scroll;
}

void ProjectListScreen::openProject(const ProjectModel& project) {
  // The current project is set before navigating, so the destination already finds it.
  m_watcher->notifier(currentProjectProvider)->set(project);
  if (m_go) m_go(QStringLiteral("/studio/") + project.id());
}

// open() returns at once, so the answer arrives in the finished handler. The handler keeps a copy
// of the project, because the card that passed the reference may be replaced while the dialog is
// up.
void ProjectListScreen::confirmDelete(const ProjectModel& project) {
  auto* dialog = new DeleteProjectDialog(project, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  const QPointer<ProjectListScreen> self(this);
  connect(dialog, &QDialog::finished, this, [self, project](int result) {
    if (self && result == QDialog::Accepted)
      async::launchAction(self, QStringLiteral("Delete project"), deleteConfirmed(self, project));
  });
  dialog->open();
}

void ProjectListScreen::pickCover(const ProjectModel& project) {
  async::launchAction(this, QStringLiteral("Pick cover"), runPickCover(QPointer<ProjectListScreen>(this), project));
}

void ProjectListScreen::startMove(const ProjectModel& project) {
  async::launchAction(this, QStringLiteral("Move project"), runMove(QPointer<ProjectListScreen>(this), project));
}

// The guard and the project are taken by value because the coroutine outlives its caller's
// arguments once it suspends. `self` is used unchecked up to the first await, so it must be set on
// entry; the shared pointer keeps the controller alive even if the screen closes during the
// deletion.
QCoro::Task<void> ProjectListScreen::deleteConfirmed(QPointer<ProjectListScreen> self, ProjectModel project) {
  const std::shared_ptr<ProjectController> controller = self->m_watcher->notifier(projectControllerProvider);
  std::exception_ptr failure;
  try {
    co_await controller->deleteProject(project.id());
  } catch (...) {
    // The failure is kept rather than shown here, so one check of `self` below covers both
    // outcomes.
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showProjectFailure(self, QStringLiteral("Could not delete project: "), failure);
  } else {
    showProjectNotice(self, QStringLiteral("Project removed. Local files were kept."));
  }
}

// Both providers are read before the dialog opens, while the screen is known to exist. A cancelled
// dialog yields no path and ends the action silently; a cover that was set gives no notice either,
// only a failure does.
QCoro::Task<void> ProjectListScreen::runPickCover(QPointer<ProjectListScreen> self, ProjectModel project) {
  const std::shared_ptr<FileDialogs> dialogs = self->m_watcher->container().read(fileDialogsProvider);
  const std::shared_ptr<ProjectController> controller = self->m_watcher->notifier(projectControllerProvider);
  std::vector<FileTypeGroup> images;
  images.push_back(FileTypeGroup{QStringLiteral("Images"), QStringList{QStringLiteral("png"), QStringLiteral("jpg"),
                                                                      QStringLiteral("jpeg"), QStringLiteral("webp")}});
  const std::optional<QString> image = co_await dialogs->pickFile(self, std::move(images));
  if (!self || !image) co_return;
  std::exception_ptr failure;
  try {
    co_await controller->setCover(project.id(), *image);
  } catch (...) {
    failure = std::current_exception();
  }
  if (self && failure) showProjectFailure(self, QStringLiteral("Cover tidak bisa dipasang: "), failure);
}

// Follows the same order as runPickCover(), with a folder as the answer. A failure goes through
// moveRefusalLine() instead of the common error text, and success names the location that
// moveProject() returned.
QCoro::Task<void> ProjectListScreen::runMove(QPointer<ProjectListScreen> self, ProjectModel project) {
  const std::shared_ptr<FileDialogs> dialogs = self->m_watcher->container().read(fileDialogsProvider);
  const std::shared_ptr<ProjectController> controller = self->m_watcher->notifier(projectControllerProvider);
  const std::optional<QString> destination = co_await dialogs->pickFolder(self);
  if (!self || !destination) co_return;
  std::exception_ptr failure;
  QString moved;
  try {
    moved = co_await controller->moveProject(*destination, project.id());
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showProjectFailureText(self, moveRefusalLine(failure));
  } else {
    showProjectNotice(self, QStringLiteral("Proyek dipindah ke ") + moved);
  }
}

}  // namespace zelk
