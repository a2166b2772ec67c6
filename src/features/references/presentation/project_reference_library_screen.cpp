#include "features/references/presentation/project_reference_library_screen.h"

#include "core/errors.h"
#include "core/state/provider_container.h"
#include "core/state/provider_watcher.h"
#include "design_system/loading_pages.h"
#include "design_system/zelk_qt_style.h"
#include "features/references/application/reference_providers.h"
#include "features/references/presentation/reference_library_screen.h"
#include "project_store/persistence/project_session_controller.h"

#include <QVBoxLayout>

namespace zelk {

namespace {

QString failureText(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const ZelkException& failure) {
    return failure.userMessage();
  } catch (const std::exception& failure) {
    return QString::fromUtf8(failure.what());
  }
  return QStringLiteral("Unknown error");
}

}  // namespace

ProjectReferenceLibraryScreen::ProjectReferenceLibraryScreen(ProviderContainer& providers, QWidget* parent)
    : QWidget(parent), m_providers(providers), m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })) {
  setObjectName(QStringLiteral("project-reference-library-screen"));
  setAttribute(Qt::WA_StyledBackground, true);
  setSurfaceRole(this, QStringLiteral("canvas"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_library = new ReferenceLibraryScreen;
  m_pages = new LoadingPages(QStringLiteral("reference-library"), [] { return makeReferenceLibraryAppBar(); }, m_library);
  column->addWidget(m_pages);
  m_watcher->refreshNow();
}

void ProjectReferenceLibraryScreen::refresh() {
  const auto session = m_watcher->watch(projectSessionProvider);
  const bool open = session.valueOrNull() && *session.valueOrNull();
  const auto references = m_watcher->watch(projectReferencesProvider);
  if (references.isError()) {
    m_pages->showFailure(QStringLiteral("Reference Library error: ") + failureText(references.errorOrNull()));
    return;
  }
  const std::vector<ReferenceModel>* list = references.valueOrNull();
  if (!list) {
    m_pages->showLoading();
    return;
  }
  ProviderContainer* providers = &m_providers;
  if (open) {
    m_library->setActions(
        [providers](const ReferenceImportDraft& draft) { return importReferenceDraft(providers, draft); },
        [providers](const ReferenceModel& reference) { return setPrimaryReference(providers, reference); });
  } else {
    m_library->setActions({}, {});
  }
  m_library->setReferences(*list);
  m_pages->showContent();
}

}  // namespace zelk
