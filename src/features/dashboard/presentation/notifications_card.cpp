/*
 * Builds a dashboard card that lists ended generation jobs and counts those still running. The
 * constructor lays out a fixed header, an empty body and a trailing stretch; refresh() then reads
 * the clock and the jobs through the watcher, builds a new body for the current state and swaps it
 * in for the old one. The header stays untouched, and the rows made by notice() carry the job id
 * in their object names.
 */
#include "features/dashboard/presentation/notifications_card.h"

#include "core/state/provider_watcher.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_palette.h"
#include "features/dashboard/application/dashboard_providers.h"
#include "features/dashboard/domain/time_ago.h"
#include "features/dashboard/presentation/dashboard_parts.h"
#include "features/dashboard/presentation/elided_label.h"
#include "shared/widgets/retire_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zelk {

namespace {

// Lays out one row: icon, then title with an optional error line, then age. Any status other than
// failed is worded as finished, so the caller must pass only jobs that have ended.
QWidget* notice(const GenerationJob& job, const DateTime& now) {
  const ZelkPalette& palette = dashboardPalette();
  const bool failed = job.status == GenerationJobStatus::failed;
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("dashboard-notice-") + job.jobId);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 4, 0, 4);
  layout->setSpacing(8);
  layout->addWidget(dashboardIcon(failed ? QStringLiteral("dashboard_error_outline")
                                         : QStringLiteral("dashboard_check_circle"),
                                  16, failed ? palette.danger : palette.success),
                    0, Qt::AlignTop);
  auto* texts = new QWidget;
  auto* column = new QVBoxLayout(texts);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(dashboardLine((failed ? QStringLiteral("Generation failed · ")
                                          : QStringLiteral("Generation finished · ")) +
                                      aiProviderDisplayName(job.providerId),
                                  14));
  // A missing error and one made only of spaces both become an empty string here, so a failed job
  // without a usable message gets just its title line.
  const QString error = job.error.value_or(QString()).trimmed();
  if (failed && !error.isEmpty()) {
    auto* message = dashboardText(error, 12, palette.danger);
    message->setObjectName(QStringLiteral("dashboard-notice-error-") + job.jobId);
    column->addWidget(message);
  }
  layout->addWidget(texts, 1);
  auto* age = dashboardLine(timeAgo(job.createdAt, now), 12, palette.textSecondary);
  age->setObjectName(QStringLiteral("dashboard-notice-age-") + job.jobId);
  layout->addWidget(age, 0, Qt::AlignTop);
  return row;
}

}  // namespace

NotificationsCard::NotificationsCard(ProviderContainer& providers, QWidget* parent)
    : QWidget(parent), m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })) {
  auto* content = new QWidget;
  m_column = new QVBoxLayout(content);
  m_column->setContentsMargins(0, 0, 0, 0);
  m_column->setSpacing(0);
  m_column->addWidget(dashboardCardHeader(QStringLiteral("dashboard_notifications"), QStringLiteral("Notifications")));
  m_column->addSpacing(10);
  m_body = new QWidget;
  m_column->addWidget(m_body);
  m_column->addStretch(1);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(dashboardCard(content, QStringLiteral("dashboard-notifications")));
  // Must come last: refresh() swaps m_body inside m_column, so both have to exist before the first
  // pass.
  m_watcher->refreshNow();
}

void NotificationsCard::refresh() {
  const ZelkPalette& palette = dashboardPalette();
  const DateTime now = m_watcher->watch(dashboardClockProvider)();
  const AsyncValue<std::optional<GenerationActivity>> jobs = m_watcher->watch(dashboardGenerationJobsProvider);
  QWidget* body = nullptr;
  if (jobs.isLoading()) {
    body = dashboardText(QStringLiteral("Loading notifications..."), 13, palette.textSecondary);
  } else if (jobs.isError()) {
    body = dashboardText(QStringLiteral("Notifications could not be loaded."), 13, palette.textSecondary);
  } else if (!*jobs.valueOrNull()) {
    // The load succeeded but its optional is empty, which here means that no project is open.
    body = dashboardText(QStringLiteral("Open a project to see its notifications."), 13, palette.textSecondary);
  } else {
    const GenerationActivity& activity = **jobs.valueOrNull();
    body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (activity.finished.empty()) {
      column->addWidget(dashboardText(QStringLiteral("No new notifications."), 13, palette.textSecondary));
    }
    for (const GenerationJob& job : activity.finished) column->addWidget(notice(job, now));
    // Independent of the finished list, so this line can also follow "No new notifications."; a
    // count of 3 gives "3 generations still running".
    if (activity.running > 0) {
      column->addSpacing(6);
      auto* running = dashboardLine(activity.running == 1
                                        ? QStringLiteral("1 generation still running")
                                        : QString::number(activity.running) + QStringLiteral(" generations still running"),
                                    12, palette.info);
      running->setObjectName(QStringLiteral("dashboard-notifications-running"));
      column->addWidget(running);
    }
  }
  body->setObjectName(QStringLiteral("dashboard-notifications-body"));
  // replaceWidget() hands back the old layout item, which the caller owns, and keeps the body's
  // place above the stretch. It does not delete the old widget, so that is retired separately.
  delete m_column->replaceWidget(m_body, body);
  retireWidget(m_body);
  m_body = body;
}

}  // namespace zelk
