/*
 * Shows the project's generated outputs and runs the two actions a tile offers. The watcher calls
 * refresh(), which picks the failure, loading or content page and gives the gallery its actions
 * only while a session is open. An action goes from askThenRun() through a dialog to promote() or
 * compare(), coroutines that can outlive this screen and so hold it as a QPointer, checked again
 * after their wait.
 */
#include "features/ai/presentation/project_ai_generation_gallery_screen.h"

#include "core/async/launch.h"
#include "core/diagnostics/ai_error_text.h"
#include "core/state/provider_container.h"
#include "core/state/provider_watcher.h"
#include "design_system/loading_pages.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_app_bar.h"
#include "design_system/zelk_qt_style.h"
#include "features/ai/application/generation_gallery_providers.h"
#include "features/ai/presentation/ai_generation_gallery_screen.h"
#include "features/ai/presentation/generation_promotion_dialog.h"
#include "project_store/persistence/project_session_controller.h"

#include <QVBoxLayout>

namespace zelk {

ProjectAiGenerationGalleryScreen::ProjectAiGenerationGalleryScreen(ProviderContainer& providers,
                                                                   OpenComparison openComparison, QWidget* parent)
    : QWidget(parent),
      m_providers(providers),
      m_openComparison(std::move(openComparison)),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })) {
  setObjectName(QStringLiteral("project-ai-generation-gallery-screen"));
  setAttribute(Qt::WA_StyledBackground, true);
  setSurfaceRole(this, QStringLiteral("canvas"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_gallery = new AiGenerationGalleryScreen;
  m_pages = new LoadingPages(QStringLiteral("ai-gallery"), [] { return new ZelkAppBar(QStringLiteral("AI GENERATION GALLERY")); }, m_gallery);
  column->addWidget(m_pages);
  // Comes last because refresh() uses both m_gallery and m_pages.
  m_watcher->refreshNow();
}

GenerationPromotionDialog* ProjectAiGenerationGalleryScreen::openDialog() const { return m_dialog; }

void ProjectAiGenerationGalleryScreen::refresh() {
  const auto session = m_watcher->watch(projectSessionProvider);
  // A session with no value yet and one whose value is null both count as not open.
  const bool open = session.valueOrNull() && *session.valueOrNull();
  // Read before any return, so each pass watches both providers whichever page it ends on.
  const auto outputs = m_watcher->watch(projectGenerationOutputsProvider);
  if (outputs.isError()) {
    m_pages->showFailure(QStringLiteral("Gallery error: ") + aiErrorText(outputs.errorOrNull()));
    return;
  }
  const std::vector<GenerationGalleryItem>* items = outputs.valueOrNull();
  if (!items) {
    m_pages->showLoading();
    return;
  }
  if (open) {
    m_gallery->setActions([this](const GenerationGalleryItem& item) { askThenRun(item, false); },
                          [this](const GenerationGalleryItem& item) { askThenRun(item, true); });
  } else {
    // Replaces the callbacks of an earlier pass; the outputs stay listed, but without actions to
    // run on them.
    m_gallery->setActions({}, {});
  }
  m_gallery->setItems(*items);
  m_pages->showContent();
}

void ProjectAiGenerationGalleryScreen::askThenRun(const GenerationGalleryItem& item, bool forComparison) {
  auto* dialog = new GenerationPromotionDialog(item.id, forComparison, window());
  m_dialog = dialog;
  // The dialog belongs to the window and open() returns at once, so this screen may be gone when
  // the user answers. The container is held as a plain pointer and has to outlive the work started
  // here.
  const QPointer<ProjectAiGenerationGalleryScreen> self(this);
  ProviderContainer* providers = &m_providers;
  // With the dialog as context, this runs and frees the dialog even if the screen is gone.
  // deleteLater() is needed because the dialog is still emitting the signal.
  connect(dialog, &QDialog::finished, dialog, [self, providers, dialog, item, forComparison](int result) {
    dialog->deleteLater();
    if (result != QDialog::Accepted || !dialog->draft() || !self) return;
    const GenerationPromotionDraft draft = *dialog->draft();
    // Plain launch: it shows its own failure notice before passing the error on.
    async::launch(forComparison ? compare(self, providers, item, draft) : promote(self, providers, item, draft));
  });
  dialog->open();
}

QCoro::Task<void> ProjectAiGenerationGalleryScreen::promote(QPointer<ProjectAiGenerationGalleryScreen> screen,
                                                            ProviderContainer* providers, GenerationGalleryItem item,
                                                            GenerationPromotionDraft draft) {
  std::exception_ptr failure;
  try {
    // Held by name: g++ 12 destroys temporaries of a co_await expression twice.
    QCoro::Task<void> work = useGenerationAsReference(providers, std::move(item), std::move(draft));
    co_await std::move(work);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (screen) screen->notify(QStringLiteral("Promotion failed: ") + aiErrorText(failure));
    std::rethrow_exception(failure);
  }
  // Closing the screen does not stop the promotion. Its success is told only to a user who still
  // has the screen in view, while a failure is shown on a hidden screen too.
  if (screen && screen->isVisible()) screen->notify(QStringLiteral("Generation promoted to Reference Library"));
}

QCoro::Task<void> ProjectAiGenerationGalleryScreen::compare(QPointer<ProjectAiGenerationGalleryScreen> screen,
                                                            ProviderContainer* providers, GenerationGalleryItem item,
                                                            GenerationPromotionDraft draft) {
  std::optional<GenerationComparison> comparison;
  std::exception_ptr failure;
  try {
    // Only the draft's owner and type are used; a comparison has no name or primary choice. The
    // draft lives in the coroutine's frame, so its fields stay valid through the wait.
    QCoro::Task<std::optional<GenerationComparison>> lookup =
        findPrimaryComparison(providers, std::move(item), draft.ownerAssetId, draft.referenceType);
    comparison = co_await std::move(lookup);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (screen) screen->notify(QStringLiteral("Comparison failed: ") + aiErrorText(failure));
    std::rethrow_exception(failure);
  }
  if (!screen) co_return;
  // Finding no primary reference is an ordinary answer: it gets a notice and nothing is rethrown.
  if (!comparison) {
    screen->notify(QStringLiteral("No primary reference for this owner/type"));
    co_return;
  }
  // A hidden screen opens nothing over the page the user has moved on to, and an empty callback is
  // skipped because calling it would throw.
  if (screen->isVisible() && screen->m_openComparison) {
    screen->m_openComparison(comparison->referencePath, comparison->generatedPath);
  }
}

void ProjectAiGenerationGalleryScreen::notify(const QString& text) {
  // If no host is found, the text is dropped without an error.
  if (NoticeHost* host = NoticeHost::of(this)) host->show(text, NoticeHost::kDefaultDuration);
}

}  // namespace zelk
