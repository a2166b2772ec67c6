/*
 * Joins a prompt form, a stack of pages and a column of job cards in one widget. The runtime, the
 * watch on its job table, the stream subscription and the job list or stream error are members
 * that the screen's methods share. Work that can suspend sits in static coroutines, which get the
 * runtime as an argument, so an action stays with the runtime it began with even if the member
 * changes.
 */
#pragma once
// Where the user submits image or video prompts and watches, cancels and
// retries the open project's generation jobs. One screen serves both
// media; the provider ids offered are those of its target.
#include "database/project/enums/ai_generation_enums.h"
#include "features/ai/application/ai_generation_runtime.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace zelk {

class ProviderContainer;
class ProviderWatcher;
class SmallSpinner;

class AiGenerationQueueScreen final : public QWidget {
  Q_OBJECT

 public:
  AiGenerationQueueScreen(ProviderContainer& providers, PromptTarget target, QStringList imageProviderIds,
                          QStringList videoProviderIds, QWidget* parent = nullptr);
  ~AiGenerationQueueScreen() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void follow(const std::shared_ptr<AiGenerationRuntime>& runtime);
  void showMessage(const QString& text);
  void rebuildJobs();
  QWidget* buildQueuePage();
  QWidget* buildSubmissionCard();
  QWidget* jobCard(const GenerationJob& job);
  QWidget* jobAction(const GenerationJob& job);
  void setSubmitting(bool submitting);
  void placeSpinner();
  void submit();
  void notice(const QString& text);

  // Static, because the coroutine may outlive the widget: the QPointer reads null once the screen
  // is destroyed, and the shared_ptr keeps the runtime alive until the coroutine ends. The other
  // arguments come by value, so they are copied into its frame and hold across suspensions.
  static QCoro::Task<void> submitIn(QPointer<AiGenerationQueueScreen> screen,
                                    std::shared_ptr<AiGenerationRuntime> runtime, QString prompt, QString providerId,
                                    PromptTarget target);
  static QCoro::Task<void> cancelIn(QPointer<AiGenerationQueueScreen> screen,
                                    std::shared_ptr<AiGenerationRuntime> runtime, QString jobId);
  static QCoro::Task<void> retryIn(QPointer<AiGenerationQueueScreen> screen,
                                   std::shared_ptr<AiGenerationRuntime> runtime, QString jobId);
  static QCoro::Task<void> runQueueIn(QPointer<AiGenerationQueueScreen> screen,
                                      std::shared_ptr<AiGenerationRuntime> runtime);

  ProviderWatcher* m_watcher;
  PromptTarget m_target;
  QString m_kind;
  QStringList m_providerIds;
  QStackedWidget* m_pages = nullptr;
  QWidget* m_loadingPage = nullptr;
  QWidget* m_messagePage = nullptr;
  QLabel* m_message = nullptr;
  QWidget* m_barePage = nullptr;
  QWidget* m_queuePage = nullptr;
  QPlainTextEdit* m_prompt = nullptr;
  QComboBox* m_provider = nullptr;
  QPushButton* m_submit = nullptr;
  SmallSpinner* m_spinner = nullptr;
  bool m_submitting = false;
  QWidget* m_jobsHost = nullptr;
  QVBoxLayout* m_jobs = nullptr;
  std::shared_ptr<AiGenerationRuntime> m_runtime;
  std::shared_ptr<JobTableWatch<std::vector<GenerationJob>>> m_watch;
  StreamSubscription m_jobStream;
  // No value means that there is no list at all, which differs from an empty vector, a list
  // without jobs.
  std::optional<std::vector<GenerationJob>> m_jobList;
  std::exception_ptr m_streamError;
};

}  // namespace zelk
