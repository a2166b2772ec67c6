/*
 * Draws the AI activity card: a row of provider chips above the open project's job summary and
 * latest jobs. The constructor lays out the fixed parts with two empty placeholders, and refresh()
 * swaps new widgets into those two slots whenever a watched provider changes. Each slot is rebuilt
 * whole rather than updated, so no chip or row carries state from one refresh to the next.
 */
#include "features/dashboard/presentation/ai_activity_card.h"

#include "core/state/provider_watcher.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_palette.h"
#include "features/dashboard/application/dashboard_providers.h"
#include "features/dashboard/presentation/dashboard_parts.h"
#include "features/dashboard/presentation/elided_label.h"
#include "features/dashboard/presentation/flow_layout.h"
#include "shared/widgets/retire_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

struct StatusLook {
  QString label;
  QString icon;
  QColor color;
};

// Gives a job status its label, icon and colour. Preparing and running share the look returned
// after the switch; with no default case, a compiler can warn when a new status is not handled.
StatusLook lookOf(GenerationJobStatus status) {
  const ZelkPalette& palette = dashboardPalette();
  switch (status) {
    case GenerationJobStatus::completed:
      return {QStringLiteral("Done"), QStringLiteral("dashboard_check_circle"), palette.success};
    case GenerationJobStatus::failed:
      return {QStringLiteral("Failed"), QStringLiteral("dashboard_error_outline"), palette.danger};
    case GenerationJobStatus::cancelled:
      return {QStringLiteral("Cancelled"), QStringLiteral("dashboard_block"), palette.textMuted};
    case GenerationJobStatus::queued:
      return {QStringLiteral("Queued"), QStringLiteral("dashboard_schedule"), palette.info};
    case GenerationJobStatus::preparing:
    case GenerationJobStatus::running:
      break;
  }
  return {QStringLiteral("Running"), QStringLiteral("dashboard_autorenew"), palette.info};
}

class Dot final : public QWidget {
 public:
  Dot(QColor color, int size) : m_color(color) { setFixedSize(size, size); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(rect());
  }

 private:
  QColor m_color;
};

// The state picks one colour that serves the dot, the status text and the pill's tint, so they
// agree. The object name is the display name in lower case, as in "dashboard-provider-openai", so
// renaming a provider changes it too.
QWidget* providerChip(const DashboardAiProvider& provider) {
  const ZelkPalette& palette = dashboardPalette();
  QString status;
  QColor color;
  switch (provider.state) {
    case DashboardProviderState::keySaved:
      status = QStringLiteral("Key saved");
      color = palette.success;
      break;
    case DashboardProviderState::noKey:
      status = QStringLiteral("No key");
      color = palette.textMuted;
      break;
    case DashboardProviderState::local:
      status = QStringLiteral("Local");
      color = palette.info;
      break;
  }
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  row->addWidget(new Dot(color, 7), 0, Qt::AlignVCenter);
  row->addWidget(dashboardLine(provider.name, 12));
  row->addWidget(dashboardLine(status, 12, color));
  QWidget* chip = dashboardPill(content, color, 0.10, 0.40, QMargins(8, 4, 8, 4));
  chip->setObjectName(QStringLiteral("dashboard-provider-") + provider.name.toLower());
  chip->setToolTip(provider.detail);
  return chip;
}

// The stretch of 1 on the provider and status line pushes the model name to the right edge. A job
// with no model, or an empty one, gets no second label.
QWidget* generationRow(const GenerationJob& job) {
  const StatusLook look = lookOf(job.status);
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("dashboard-generation-") + job.jobId);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 3, 0, 3);
  layout->setSpacing(8);
  layout->addWidget(dashboardIcon(look.icon, 16, look.color));
  layout->addWidget(dashboardLine(aiProviderDisplayName(job.providerId) + QStringLiteral(" · ") + look.label, 14), 1);
  if (job.model && !job.model->isEmpty()) {
    layout->addWidget(dashboardLine(*job.model, 12, dashboardPalette().textSecondary));
  }
  return row;
}

}  // namespace

// The button callbacks copy `navigation`, because they run long after this constructor's parameter
// is gone.
AiActivityCard::AiActivityCard(ProviderContainer& providers, DashboardNavigation navigation, QWidget* parent)
    : QWidget(parent), m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })) {
  auto* content = new QWidget;
  m_column = new QVBoxLayout(content);
  m_column->setContentsMargins(0, 0, 0, 0);
  m_column->setSpacing(0);
  m_column->addWidget(dashboardCardHeader(
      QStringLiteral("dashboard_sparkles"), QStringLiteral("AI Activity"),
      dashboardTextButton(QStringLiteral("Providers"), [navigation] { navigation.pushTo(QStringLiteral("/ai/providers")); })));
  m_column->addSpacing(8);
  m_providers = new QWidget;
  m_column->addWidget(m_providers);
  m_column->addSpacing(12);
  m_generations = new QWidget;
  m_column->addWidget(m_generations);
  m_column->addSpacing(4);
  // Takes up spare height, which keeps the studio link at the bottom of a tall card.
  m_column->addStretch(1);
  m_column->addWidget(dashboardLinkRow(QStringLiteral("Open AI Studio"),
                                       [navigation] { navigation.pushTo(QStringLiteral("/ai-studio")); }));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(dashboardCard(content, QStringLiteral("dashboard-ai-activity")));
  // Comes last because refresh() replaces both placeholders inside m_column, so they must already
  // be in the layout.
  m_watcher->refreshNow();
}

// Watches both providers on each run and handles them independently, so a failed settings read
// still leaves the generations on show.
void AiActivityCard::refresh() {
  const ZelkPalette& palette = dashboardPalette();
  const auto replace = [this](QWidget*& slot, QWidget* next) {
    // replaceWidget hands back the old layout item, which the caller must delete; the old widget
    // itself is not deleted by it and is retired separately. The slot is a reference, so the
    // member then points at the new widget for the next refresh.
    delete m_column->replaceWidget(slot, next);
    retireWidget(slot);
    slot = next;
  };

  const AsyncValue<std::vector<DashboardAiProvider>> providers = m_watcher->watch(dashboardAiProvidersProvider);
  QWidget* providerArea = nullptr;
  if (providers.isLoading()) {
    providerArea = dashboardText(QStringLiteral("Reading provider settings..."), 13, palette.textSecondary);
  } else if (providers.isError()) {
    providerArea = dashboardText(QStringLiteral("Provider settings could not be read."), 13, palette.textSecondary);
  } else {
    providerArea = new QWidget;
    auto* flow = new FlowLayout(6, 6);
    providerArea->setLayout(flow);
    // Loading and error are ruled out by the branches above, which is what permits the
    // dereference.
    for (const DashboardAiProvider& provider : *providers.valueOrNull()) flow->addWidget(providerChip(provider));
  }
  providerArea->setObjectName(QStringLiteral("dashboard-ai-providers"));
  replace(m_providers, providerArea);

  const AsyncValue<std::optional<GenerationActivity>> jobs = m_watcher->watch(dashboardGenerationJobsProvider);
  QWidget* area = nullptr;
  if (jobs.isLoading()) {
    area = dashboardText(QStringLiteral("Loading generations..."), 13, palette.textSecondary);
  } else if (jobs.isError()) {
    area = dashboardText(QStringLiteral("Generations could not be loaded."), 13, palette.textSecondary);
  } else if (!*jobs.valueOrNull()) {
    // The outer value is present here; the inner optional is what is empty when no project is
    // open. This test must precede the one on `total`, which reads through that optional.
    area = dashboardText(QStringLiteral("Open a project to see its generations."), 13, palette.textSecondary);
  } else if ((*jobs.valueOrNull())->total == 0) {
    area = dashboardText(QStringLiteral("No generations in this project yet."), 13, palette.textSecondary);
  } else {
    const GenerationActivity& activity = **jobs.valueOrNull();
    area = new QWidget;
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* summary = dashboardLine(QStringLiteral("%1 running · %2 done · %3 failed")
                                      .arg(activity.running)
                                      .arg(activity.done)
                                      .arg(activity.failed),
                                  12, palette.textSecondary);
    summary->setObjectName(QStringLiteral("dashboard-generations-summary"));
    column->addWidget(summary);
    column->addSpacing(6);
    for (const GenerationJob& job : activity.latest) column->addWidget(generationRow(job));
  }
  // Set after the branches, so the area has the same object name whether it holds a message or the
  // list.
  area->setObjectName(QStringLiteral("dashboard-ai-generations"));
  replace(m_generations, area);
}

}  // namespace zelk
