#include "features/ai/presentation/project_ai_generation_gallery_screen.h"

#include "core/async/launch.h"
#include "core/diagnostics/ai_error_text.h"
#include "core/persistence/project_session_controller.h"
#include "core/state/provider_container.h"
#include "core/state/provider_watcher.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_app_bar.h"
#include "design_system/zelk_qt_style.h"
#include "features/ai/application/generation_gallery_providers.h"
#include "features/ai/presentation/ai_generation_gallery_screen.h"
#include "features/ai/presentation/generation_promotion_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zelk {

namespace {

QWidget* barOver(QWidget* centre) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new ZelkAppBar(QStringLiteral("AI GENERATION GALLERY")));
  column->addStretch(1);
  column->addWidget(centre, 0, Qt::AlignCenter);
  column->addStretch(1);
  return page;
}

}  // namespace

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
  m_pages = new QStackedWidget;
  auto* progress = new QProgressBar;
  progress->setObjectName(QStringLiteral("ai-gallery-loading"));
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setFixedWidth(160);
  m_loading = barOver(progress);
  m_failureText = new QLabel;
  m_failureText->setObjectName(QStringLiteral("ai-gallery-error"));
  m_failureText->setWordWrap(true);
  m_failureText->setAlignment(Qt::AlignCenter);
  m_failure = barOver(m_failureText);
  m_gallery = new AiGenerationGalleryScreen;
  m_pages->addWidget(m_loading);
  m_pages->addWidget(m_failure);
  m_pages->addWidget(m_gallery);
  column->addWidget(m_pages);
  m_watcher->refreshNow();
}

GenerationPromotionDialog* ProjectAiGenerationGalleryScreen::openDialog() const { return m_dialog; }

void ProjectAiGenerationGalleryScreen::refresh() {
  const auto session = m_watcher->watch(projectSessionProvider);
  const bool open = session.valueOrNull() && *session.valueOrNull();
  const auto outputs = m_watcher->watch(projectGenerationOutputsProvider);
  if (outputs.isError()) {
    m_failureText->setText(QStringLiteral("Gallery error: ") + aiErrorText(outputs.errorOrNull()));
    m_pages->setCurrentWidget(m_failure);
    return;
  }
  const std::vector<GenerationGalleryItem>* items = outputs.valueOrNull();
  if (!items) {
    m_pages->setCurrentWidget(m_loading);
    return;
  }
  if (open) {
    m_gallery->setActions([this](const GenerationGalleryItem& item) { askThenRun(item, false); },
                          [this](const GenerationGalleryItem& item) { askThenRun(item, true); });
  } else {
    m_gallery->setActions({}, {});
  }
  m_gallery->setItems(*items);
  m_pages->setCurrentWidget(m_gallery);
}

void ProjectAiGenerationGalleryScreen::askThenRun(const GenerationGalleryItem& item, bool forComparison) {
  auto* dialog = new GenerationPromotionDialog(item.id, forComparison, window());
  m_dialog = dialog;
  const QPointer<ProjectAiGenerationGalleryScreen> self(this);
  ProviderContainer* providers = &m_providers;
  connect(dialog, &QDialog::finished, dialog, [self, providers, dialog, item, forComparison](int result) {
    dialog->deleteLater();
    if (result != QDialog::Accepted || !dialog->draft() || !self) return;
    const GenerationPromotionDraft draft = *dialog->draft();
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
  if (screen && screen->isVisible()) screen->notify(QStringLiteral("Generation promoted to Reference Library"));
}

QCoro::Task<void> ProjectAiGenerationGalleryScreen::compare(QPointer<ProjectAiGenerationGalleryScreen> screen,
                                                            ProviderContainer* providers, GenerationGalleryItem item,
                                                            GenerationPromotionDraft draft) {
  std::optional<GenerationComparison> comparison;
  std::exception_ptr failure;
  try {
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
  if (!comparison) {
    screen->notify(QStringLiteral("No primary reference for this owner/type"));
    co_return;
  }
  if (screen->isVisible() && screen->m_openComparison) {
    screen->m_openComparison(comparison->referencePath, comparison->generatedPath);
  }
}

void ProjectAiGenerationGalleryScreen::notify(const QString& text) {
  if (NoticeHost* host = NoticeHost::of(this)) host->show(text, NoticeHost::kDefaultDuration);
}

}  // namespace zelk
