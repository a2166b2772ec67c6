/*
 * Shows a generator page for images or video, chosen by the target, together with the job queue of
 * the open project. The provider watcher runs refresh, which takes the current runtime, hands it
 * to follow and picks one of four stacked pages. follow subscribes to the runtime's job stream;
 * each read updates the stored list or error and comes back through refresh. Buttons start
 * coroutines that hold a guarded screen pointer and a share in the runtime, so their work can go
 * on after the screen closes. Failures appear as notices, while the job cards change with stream
 * reads.
 */
#include "features/ai/presentation/ai_generation_queue_screen.h"

#include "core/async/launch.h"
#include "core/diagnostics/ai_error_text.h"
#include "core/state/provider_container.h"
#include "core/state/provider_watcher.h"
#include "design_system/loading_pages.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_app_bar.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"
#include "features/ai/application/ai_generation_runtime_provider.h"
#include "features/ai/presentation/small_spinner.h"
#include "shared/widgets/retire_widget.h"
#include "shared/widgets/wrap_layout.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

QIcon aiIcon(const QString& name) { return ZelkIcons::icon(name, ZelkThemeContext::palette().textPrimary, 20); }

// A wrapping text takes the whole width, so its height follows its lines.
QWidget* centred(QWidget* child) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 24, 24, 24);
  column->addStretch(1);
  if (qobject_cast<QLabel*>(child) != nullptr) {
    column->addWidget(child);
  } else {
    column->addWidget(child, 0, Qt::AlignCenter);
  }
  column->addStretch(1);
  return page;
}

// A title bar over a body; `action` (may be null) sits at the bar's right.
QWidget* titled(const QString& title, QWidget* body, QWidget* action = nullptr) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new ZelkAppBar(title);
  if (action != nullptr && bar->layout() != nullptr) bar->layout()->addWidget(action);
  column->addWidget(bar);
  column->addWidget(body, 1);
  return page;
}

QString statusName(GenerationJobStatus status) { return toText(status); }

// Cuts text to at most two lines of `width`, ending with an ellipsis.
QString twoLines(const QString& text, const QFontMetrics& metrics, int width) {
  // The rectangle is 10000 high to leave ample room for wrapping, so the measured height tells how
  // many lines the text needs at this width.
  if (metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text).height() <= 2 * metrics.lineSpacing()) {
    return text;
  }
  QString cut = text;
  while (!cut.isEmpty() && metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, cut + QStringLiteral("…"))
                                   .height() > 2 * metrics.lineSpacing()) {
    // Drops about a twentieth per pass, so a long text shrinks in few measurements: 200 characters
    // lose 10, while below 40 one goes at a time. The result can be slightly shorter than what
    // would fit.
    cut.chop(qMax<qsizetype>(1, cut.size() / 20));
  }
  return cut + QStringLiteral("…");
}

}  // namespace

// Builds all four pages up front, so refresh merely switches between them. The target settles the
// wording and which of the two provider lists is kept.
AiGenerationQueueScreen::AiGenerationQueueScreen(ProviderContainer& providers, PromptTarget target,
                                                 QStringList imageProviderIds, QStringList videoProviderIds,
                                                 QWidget* parent)
    : QWidget(parent),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_target(target),
      m_kind(target == PromptTarget::video ? QStringLiteral("Video") : QStringLiteral("Image")),
      m_providerIds(target == PromptTarget::video ? std::move(videoProviderIds) : std::move(imageProviderIds)) {
  setObjectName(QStringLiteral("ai-generation-queue-screen"));
  setAttribute(Qt::WA_StyledBackground, true);
  setSurfaceRole(this, QStringLiteral("canvas"));
  const QString title = m_kind + QStringLiteral(" Generator");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_pages = new QStackedWidget;
  m_loadingPage = titled(title, centred(busyProgressBar(QStringLiteral("ai-queue-loading"))));
  m_message = new QLabel;
  m_message->setObjectName(QStringLiteral("ai-queue-message"));
  m_message->setWordWrap(true);
  m_message->setAlignment(Qt::AlignCenter);
  m_messagePage = titled(title, centred(m_message));
  m_barePage = centred(busyProgressBar(QStringLiteral("ai-queue-jobs-loading")));
  m_queuePage = buildQueuePage();
  for (QWidget* page : {m_loadingPage, m_messagePage, m_barePage, m_queuePage}) m_pages->addWidget(page);
  column->addWidget(m_pages);
  // Comes last because refresh needs the pages made above.
  m_watcher->refreshNow();
}

AiGenerationQueueScreen::~AiGenerationQueueScreen() = default;

QWidget* AiGenerationQueueScreen::buildQueuePage() {
  auto* run = new QPushButton(QStringLiteral("Run Queue"));
  run->setObjectName(QStringLiteral("ai-queue-run"));
  run->setIcon(aiIcon(QStringLiteral("ai_play_arrow")));
  setButtonVariant(run, QStringLiteral("text"));
  connect(run, &QPushButton::clicked, this, [this] {
    // Plain launch: it shows its own failure notice before passing the error on.
    if (m_runtime) async::launch(runQueueIn(this, m_runtime));
  });
  auto* body = new QWidget;
  auto* list = new QVBoxLayout(body);
  list->setContentsMargins(20, 20, 20, 20);
  list->setSpacing(0);
  // Without providers the prompt, provider box and submit button are not created at all. The video
  // target explains this with a card; the image target shows just the jobs.
  if (m_providerIds.isEmpty()) {
    if (m_target == PromptTarget::video) {
      auto* text = new QLabel(QStringLiteral("No video generation provider is configured yet."));
      text->setObjectName(QStringLiteral("ai-queue-no-provider"));
      text->setWordWrap(true);
      list->addWidget(new ZelkCard(text));
      list->addSpacing(16);
    }
  } else {
    list->addWidget(buildSubmissionCard());
    list->addSpacing(16);
  }
  // Job cards get a host of their own, so rebuildJobs can empty it without touching the submission
  // card or a half-typed prompt.
  m_jobsHost = new QWidget;
  m_jobs = new QVBoxLayout(m_jobsHost);
  m_jobs->setContentsMargins(0, 0, 0, 0);
  m_jobs->setSpacing(8);
  list->addWidget(m_jobsHost);
  list->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("ai-queue-list"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(body);
  return titled(m_kind + QStringLiteral(" Generator"), scroll, run);
}

QWidget* AiGenerationQueueScreen::buildSubmissionCard() {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* heading = new QLabel(QStringLiteral("Generate ") + m_kind);
  setTextRole(heading, ZelkTextRole::titleMedium);
  column->addWidget(heading);
  auto* label = new QLabel(m_kind + QStringLiteral(" prompt"));
  setTextRole(label, ZelkTextRole::labelMedium);
  column->addWidget(label);
  m_prompt = new QPlainTextEdit;
  m_prompt->setObjectName(QStringLiteral("ai-queue-prompt"));
  m_prompt->setPlaceholderText(m_kind + QStringLiteral(" prompt"));
  const int line = m_prompt->fontMetrics().lineSpacing();
  // Room for four lines plus 20 extra pixels: a line spacing of 18 gives 92. Longer prompts scroll
  // inside the field.
  m_prompt->setFixedHeight(4 * line + 20);
  label->setBuddy(m_prompt);
  column->addWidget(m_prompt);
  auto* row = new QWidget;
  auto* wrap = new WrapLayout(12, 12, row);
  wrap->setContentsMargins(0, 0, 0, 0);
  m_provider = new QComboBox;
  m_provider->setObjectName(QStringLiteral("ai-queue-provider"));
  m_provider->addItems(m_providerIds);
  m_provider->setMinimumWidth(160);
  m_submit = new QPushButton(QStringLiteral("Generate ") + m_kind);
  m_submit->setObjectName(QStringLiteral("ai-queue-submit"));
  setButtonVariant(m_submit, QStringLiteral("filled"));
  m_submit->setIcon(ZelkIcons::icon(m_target == PromptTarget::video ? QStringLiteral("ai_movie") : QStringLiteral("ai_image"),
                                    onAccentForeground(ZelkThemeContext::palette().accent), 18));
  // A child of the button but in no layout, so placeSpinner has to position it and the event
  // filter has to keep it there.
  m_spinner = new SmallSpinner(16, 2.0, m_submit);
  m_spinner->setObjectName(QStringLiteral("ai-queue-submit-spinner"));
  m_spinner->setColor(ZelkThemeContext::palette().textMuted);
  m_spinner->hide();
  m_submit->installEventFilter(this);
  connect(m_submit, &QPushButton::clicked, this, &AiGenerationQueueScreen::submit);
  wrap->addWidget(m_provider);
  wrap->addWidget(m_submit);
  column->addWidget(row);
  auto* card = new ZelkCard(content);
  card->setObjectName(QStringLiteral("ai-queue-submission"));
  return card;
}

// Decides which page shows, testing in this order: loading without a value, provider error, no
// project, job stream error, first read still due, queue. The first three drop the followed
// runtime, which ends its subscription; the others keep it. Both the watcher and the job stream
// lead here, so repeated calls with an unchanged runtime must not disturb the subscription.
void AiGenerationQueueScreen::refresh() {
  const auto value = m_watcher->watch(aiGenerationRuntimeProvider);
  // A reload that still carries an earlier value passes by this test, so the queue does not flash
  // back to the loading page.
  if (value.isLoading() && !value.hasValue()) {
    follow(nullptr);
    m_pages->setCurrentWidget(m_loadingPage);
    return;
  }
  if (value.isError()) {
    follow(nullptr);
    showMessage(QStringLiteral("Queue error: ") + aiErrorText(value.errorOrNull()));
    return;
  }
  const std::shared_ptr<AiGenerationRuntime>* runtime = value.valueOrNull();
  if (runtime == nullptr || !*runtime) {
    follow(nullptr);
    showMessage(QStringLiteral("Open a project to use this AI generator."));
    return;
  }
  follow(*runtime);
  if (m_streamError) {
    showMessage(QStringLiteral("Queue error: ") + aiErrorText(m_streamError));
  } else if (!m_jobList) {
    m_pages->setCurrentWidget(m_barePage);
  } else {
    m_pages->setCurrentWidget(m_queuePage);
  }
}

void AiGenerationQueueScreen::follow(const std::shared_ptr<AiGenerationRuntime>& runtime) {
  // The job stream's listener ends in refresh, which calls back here; without this test each read
  // would cancel and restart the subscription.
  if (runtime == m_runtime) return;
  // The old subscription ends before its list and error are cleared, so jobs of a previous runtime
  // cannot show under the new one.
  m_jobStream.cancel();
  m_watch.reset();
  m_jobList.reset();
  m_streamError = nullptr;
  m_runtime = runtime;
  if (!m_runtime) return;
  m_watch = m_runtime->watchJobs();
  m_jobStream = m_watch->stream().listen([this](const WatchedRead<std::vector<GenerationJob>>& read) {
    if (read.error) {
      // The last good list stays stored, but refresh gives the error page precedence until a read
      // without an error arrives.
      m_streamError = read.error;
    } else {
      m_streamError = nullptr;
      m_jobList = read.value;
      rebuildJobs();
    }
    refresh();
  });
}

void AiGenerationQueueScreen::showMessage(const QString& text) {
  m_message->setText(text);
  m_pages->setCurrentWidget(m_messagePage);
}

void AiGenerationQueueScreen::rebuildJobs() {
  // takeAt hands the layout item over to the caller, and deleting it leaves its widget alive,
  // hence the two separate steps.
  while (QLayoutItem* item = m_jobs->takeAt(0)) {
    if (QWidget* widget = item->widget()) retireWidget(widget);
    delete item;
  }
  if (!m_jobList || m_jobList->empty()) {
    auto* empty = new QLabel(QStringLiteral("No generation jobs yet."));
    empty->setObjectName(QStringLiteral("ai-queue-empty"));
    empty->setAlignment(Qt::AlignCenter);
    m_jobs->addWidget(empty);
    return;
  }
  for (const GenerationJob& job : *m_jobList) m_jobs->addWidget(jobCard(job));
}

QWidget* AiGenerationQueueScreen::jobCard(const GenerationJob& job) {
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = new QLabel(job.jobId);
  title->setObjectName(QStringLiteral("ai-job-title"));
  setTextRole(title, ZelkTextRole::titleSmall);
  title->setTextInteractionFlags(Qt::TextSelectableByMouse);
  texts->addWidget(title);
  auto* status = new QLabel(job.providerId + QStringLiteral(" • ") + statusName(job.status));
  status->setObjectName(QStringLiteral("ai-job-status"));
  setTextRole(status, ZelkTextRole::bodyMedium);
  texts->addWidget(status);
  if (job.error) {
    // The cut is measured at a fixed 560 pixels in the status label's font, whatever the card's
    // width; the tooltip keeps the full text.
    auto* error = new QLabel(twoLines(*job.error, status->fontMetrics(), 560));
    error->setObjectName(QStringLiteral("ai-job-error"));
    error->setWordWrap(true);
    error->setToolTip(*job.error);
    setTextRole(error, ZelkTextRole::bodySmall);
    texts->addWidget(error);
  }
  row->addLayout(texts, 1);
  row->addWidget(jobAction(job), 0, Qt::AlignVCenter);
  auto* card = new ZelkCard(content, QMargins(16, 12, 12, 12));
  card->setObjectName(QStringLiteral("ai-job-") + job.jobId);
  return card;
}

QWidget* AiGenerationQueueScreen::jobAction(const GenerationJob& job) {
  // Copied because the handlers outlive this call, and the job belongs to a list that the next
  // good read replaces.
  const QString jobId = job.jobId;
  auto iconButton = [this](const QString& icon, const QString& tip, const QString& name) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(aiIcon(icon));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
  };
  // Shared by the running and queued cases. The runtime is read at the click, not when the card is
  // built, and without one the click does nothing.
  const auto cancelIt = [this, jobId] {
    // Plain launch: it shows its own failure notice before passing the error on.
    if (m_runtime) async::launch(cancelIn(this, m_runtime, jobId));
  };
  switch (job.status) {
    case GenerationJobStatus::running: {
      auto* box = new QWidget;
      box->setFixedWidth(150);
      auto* row = new QHBoxLayout(box);
      row->setContentsMargins(0, 0, 0, 0);
      auto* bar = new QProgressBar;
      bar->setRange(0, 1000);
      // Progress is a fraction scaled to the bar's thousand steps, so 0.25 becomes 250; the cast
      // drops what is left below one step.
      bar->setValue(static_cast<int>(job.progress * 1000));
      bar->setTextVisible(false);
      bar->setFixedHeight(4);
      row->addWidget(bar, 1);
      QToolButton* stop = iconButton(QStringLiteral("ai_stop_circle"), QStringLiteral("Cancel ") + jobId,
                                     QStringLiteral("ai-job-cancel"));
      connect(stop, &QToolButton::clicked, this, cancelIt);
      row->addWidget(stop);
      return box;
    }
    case GenerationJobStatus::queued: {
      QToolButton* cancel = iconButton(QStringLiteral("ai_cancel"), QStringLiteral("Cancel ") + jobId,
                                       QStringLiteral("ai-job-cancel"));
      connect(cancel, &QToolButton::clicked, this, cancelIt);
      return cancel;
    }
    case GenerationJobStatus::failed: {
      QToolButton* retry = iconButton(QStringLiteral("ai_refresh"), QStringLiteral("Retry ") + jobId,
                                      QStringLiteral("ai-job-retry"));
      connect(retry, &QToolButton::clicked, this, [this, jobId] {
        // Plain launch: it shows its own failure notice before passing the error on.
        if (m_runtime) async::launch(retryIn(this, m_runtime, jobId));
      });
      return retry;
    }
    // The remaining statuses offer nothing to press and show their name.
    default: {
      auto* text = new QLabel(statusName(job.status));
      text->setObjectName(QStringLiteral("ai-job-state"));
      setTextRole(text, ZelkTextRole::labelMedium);
      return text;
    }
  }
}

// Switches the card between ready and busy. m_submitting also guards submit against a second start
// and tells the event filter whether the spinner needs following; the provider box is locked too,
// so it goes on showing the provider that was submitted.
void AiGenerationQueueScreen::setSubmitting(bool submitting) {
  m_submitting = submitting;
  m_submit->setEnabled(!submitting);
  m_provider->setEnabled(!submitting);
  if (submitting) {
    // A blank icon keeps the label where it was; the spinner turns in the
    // icon's place, which the style draws before the label, the two centred
    // together.
    QPixmap blank(m_submit->iconSize());
    blank.fill(Qt::transparent);
    m_submit->setIcon(QIcon(blank));
    placeSpinner();
  } else {
    // Has to match the icon chosen in buildSubmissionCard, or the button would look different
    // after the first submission.
    m_submit->setIcon(ZelkIcons::icon(m_target == PromptTarget::video ? QStringLiteral("ai_movie")
                                                                      : QStringLiteral("ai_image"),
                                      onAccentForeground(ZelkThemeContext::palette().accent), 18));
  }
  m_spinner->setVisible(submitting);
}

// Finds the icon's place by working out the button's content by hand: icon, 4 pixels, label,
// centred as a group. In a button 160 wide with an 18 pixel icon and 90 pixels of text, the group
// is 112 wide and starts at 24, so a 16 pixel spinner goes to x 25.
void AiGenerationQueueScreen::placeSpinner() {
  const int label = m_submit->iconSize().width() + 4 + m_submit->fontMetrics().horizontalAdvance(m_submit->text());
  const int iconLeft = (m_submit->width() - label) / 2;
  m_spinner->move(iconLeft + (m_submit->iconSize().width() - m_spinner->width()) / 2,
                  (m_submit->height() - m_spinner->height()) / 2);
}

// The label moves with the button's size, style and font; the spinner
// follows it.
bool AiGenerationQueueScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_submit && m_submitting &&
      (event->type() == QEvent::Resize || event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)) {
    placeSpinner();
  }
  return QWidget::eventFilter(watched, event);
}

void AiGenerationQueueScreen::submit() {
  // Stops a second start, a press without a runtime and an empty provider box, where the index is
  // -1.
  if (m_submitting || !m_runtime || m_provider->currentIndex() < 0) return;
  const QString prompt = m_prompt->toPlainText().trimmed();
  // A prompt of blanks alone ends here without a notice.
  if (prompt.isEmpty()) return;
  // Locked before the launch: a QCoro task runs at once up to its first suspension and may even
  // finish, so locking afterwards could leave the button disabled for good.
  setSubmitting(true);
  // Plain launch: it shows its own failure notice before passing the error on.
  async::launch(submitIn(this, m_runtime, prompt, m_provider->currentText(), m_target));
}

void AiGenerationQueueScreen::notice(const QString& text) {
  // Without a notice host for the screen the text is dropped.
  if (NoticeHost* host = NoticeHost::of(this)) host->show(text);
}

// Takes what it needs as parameters, because they live in the coroutine frame while the screen may
// be destroyed during the wait. The QPointer then turns null and is tested before the screen is
// used again; the shared pointer keeps the runtime alive until the call is done.
QCoro::Task<void> AiGenerationQueueScreen::submitIn(QPointer<AiGenerationQueueScreen> screen,
                                                    std::shared_ptr<AiGenerationRuntime> runtime, QString prompt,
                                                    QString providerId, PromptTarget target) {
  try {
    co_await runtime->submitPrompt(std::move(prompt), std::move(providerId), target);
  } catch (...) {
    if (screen) {
      // Unlocks the card but leaves the prompt in place, so the same text can be sent again.
      screen->setSubmitting(false);
      screen->notice(QStringLiteral("Submission failed: ") + aiErrorText(std::current_exception()));
    }
    throw;
  }
  if (!screen) co_return;
  screen->m_prompt->clear();
  screen->notice(screen->m_kind + QStringLiteral(" generation submitted."));
  screen->setSubmitting(false);
}

// Success shows no notice; the card changes once the job stream delivers a new list.
QCoro::Task<void> AiGenerationQueueScreen::cancelIn(QPointer<AiGenerationQueueScreen> screen,
                                                    std::shared_ptr<AiGenerationRuntime> runtime, QString jobId) {
  try {
    co_await runtime->cancel(std::move(jobId));
  } catch (...) {
    if (screen) screen->notice(QStringLiteral("Cancel failed: ") + aiErrorText(std::current_exception()));
    throw;
  }
}

QCoro::Task<void> AiGenerationQueueScreen::retryIn(QPointer<AiGenerationQueueScreen> screen,
                                                   std::shared_ptr<AiGenerationRuntime> runtime, QString jobId) {
  bool queued = false;
  try {
    queued = co_await runtime->retry(std::move(jobId));
  } catch (...) {
    if (screen) screen->notice(QStringLiteral("Retry failed: ") + aiErrorText(std::current_exception()));
    throw;
  }
  // Outside the try, so a failed run is reported once, by runQueueIn, and not as a failed retry.
  // When retry returns false the queue is left alone.
  if (queued) co_await runQueueIn(screen, runtime);
}

// Serves both the run button and a retry. After a retry the screen may already be null on entry;
// the queue still runs, since the screen is used for the failure notice alone.
QCoro::Task<void> AiGenerationQueueScreen::runQueueIn(QPointer<AiGenerationQueueScreen> screen,
                                                      std::shared_ptr<AiGenerationRuntime> runtime) {
  try {
    co_await runtime->runQueue();
  } catch (...) {
    if (screen) screen->notice(QStringLiteral("Queue run failed: ") + aiErrorText(std::current_exception()));
    throw;
  }
}

}  // namespace zelk
