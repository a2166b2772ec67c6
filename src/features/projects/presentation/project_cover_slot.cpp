/*
 * Shows a project's cover in an image slot and lets a click replace it. showSlot() builds a new
 * slot widget from m_coverPath instead of changing the old one, first with no path and then after
 * a load. A click runs pick(), which stores the image through the controller and then runs load(),
 * so the path shown comes from the repository and not from the picker. Both coroutines hold a
 * QPointer and test it after a wait before they touch the widget again.
 */
#include "features/projects/presentation/project_cover_slot.h"

#include "core/async/launch_action.h"
#include "core/domain/project_thumbnail.h"
#include "core/state/provider_container.h"
#include "features/projects/application/project_controller.h"
#include "features/projects/application/project_providers.h"
#include "features/projects/domain/project_repository.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "features/poster/application/poster_providers.h"
#include "features/projects/presentation/project_cover_view.h"
#include "features/projects/presentation/project_notice.h"

#include <QFileInfo>
#include <QVBoxLayout>

namespace zelk {

ProjectCoverSlot::ProjectCoverSlot(ProviderContainer& providers, QString projectId, QWidget* parent)
    : QWidget(parent), m_providers(providers), m_projectId(std::move(projectId)) {
  setObjectName(QStringLiteral("project-cover-slot"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  showSlot();
}

void ProjectCoverSlot::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Later shows do not load again; a successful pick does.
  if (m_loadStarted) return;
  m_loadStarted = true;
  async::launchAction(this, QStringLiteral("Load cover"), load(QPointer<ProjectCoverSlot>(this)));
}

void ProjectCoverSlot::showSlot() {
  const QPointer<ProjectCoverSlot> self(this);
  auto* slot = new PosterImageSlot(QStringLiteral("project-cover"), QStringLiteral("Cover image"), m_coverPath,
                                   [self] {
                                     if (self) async::launchAction(self, QStringLiteral("Pick cover"), pick(self));
                                   },
                                   {});
  if (m_slot != nullptr) {
    // replaceWidget() hands back the old layout item, which the caller must delete. The widget
    // itself goes with deleteLater(), since its own click may still be on the call stack.
    delete layout()->replaceWidget(m_slot, slot);
    m_slot->deleteLater();
  } else {
    layout()->addWidget(slot);
  }
  m_slot = slot;
}

QCoro::Task<void> ProjectCoverSlot::load(QPointer<ProjectCoverSlot> self) {
  const std::shared_ptr<ProjectRepository> repository = self->m_providers.read(projectRepositoryProvider);
  const std::optional<ProjectModel> project = co_await repository->getProject(self->m_projectId);
  if (!self) co_return;
  std::optional<QString> cover;
  if (project) {
    const std::optional<QString> file = projectThumbnailFile(&*project);
    // A path whose file is gone counts as no cover.
    if (file && QFileInfo(*file).isFile()) cover = file;
  }
  self->m_coverPath = cover;
  self->showSlot();
  Q_EMIT self->loaded();
}

QCoro::Task<void> ProjectCoverSlot::pick(QPointer<ProjectCoverSlot> self) {
  // Picker, controller and id are taken before the dialog opens, so the save itself reads no
  // member of the widget, and the shared pointer keeps the controller alive through it.
  const PosterImagePicker picker = self->m_providers.read(posterImagePickerProvider);
  const std::shared_ptr<ProjectController> controller = self->m_providers.notifier(projectControllerProvider);
  const QString projectId = self->m_projectId;
  const std::optional<QString> image = co_await picker();
  if (!self || !image) co_return;
  std::exception_ptr failure;
  try {
    co_await controller->setCover(projectId, *image);
  } catch (...) {
    // The error is carried out of the handler so that one test of self covers both outcomes before
    // the notice or the reload.
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showProjectFailure(self, QStringLiteral("Cover not saved: "), failure);
    co_return;
  }
  co_await load(self);
}

}  // namespace zelk
