#pragma once
// "/ai/gallery": the open project's generated outputs. Watches the open
// project and its outputs, and hands the gallery its two actions only while
// a project is open. Each action asks through the promotion dialog first;
// a failure is shown as a notice and still reaches crash diagnostics.
#include "features/ai/domain/generation_gallery_item.h"
#include "features/ai/domain/generation_promotion_draft.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <qcoro/qcorotask.h>

class QLabel;

namespace zelk {

class LoadingPages;

class AiGenerationGalleryScreen;
class GenerationPromotionDialog;
class ProviderContainer;
class ProviderWatcher;

class ProjectAiGenerationGalleryScreen final : public QWidget {
  Q_OBJECT

 public:
  // Opens the comparison of a reference file with a generated one on top of
  // this screen.
  using OpenComparison = std::function<void(const QString& referencePath, const QString& generatedPath)>;

  ProjectAiGenerationGalleryScreen(ProviderContainer& providers, OpenComparison openComparison,
                                   QWidget* parent = nullptr);

  AiGenerationGalleryScreen* gallery() const { return m_gallery; }
  // The dialog an action opened last, while it is open.
  GenerationPromotionDialog* openDialog() const;

 private:
  void refresh();
  void askThenRun(const GenerationGalleryItem& item, bool forComparison);
  void notify(const QString& text);
  static QCoro::Task<void> promote(QPointer<ProjectAiGenerationGalleryScreen> screen, ProviderContainer* providers,
                                   GenerationGalleryItem item, GenerationPromotionDraft draft);
  static QCoro::Task<void> compare(QPointer<ProjectAiGenerationGalleryScreen> screen, ProviderContainer* providers,
                                   GenerationGalleryItem item, GenerationPromotionDraft draft);

  ProviderContainer& m_providers;
  OpenComparison m_openComparison;
  ProviderWatcher* m_watcher;
  LoadingPages* m_pages;
  AiGenerationGalleryScreen* m_gallery;
  QPointer<GenerationPromotionDialog> m_dialog;
};

}  // namespace zelk
