#include "app/modules/studio_module_screens.h"

#include "app/modules/module_catalog.h"
#include "app/router/not_built_yet_page.h"
#include "core/state/provider_container.h"
#include "core/time/clock.h"
#include "design_system/notice_host.h"
#include "features/projects/application/project_providers.h"
#include "features/release/presentation/discovery_home_screen.h"
#include "features/release/presentation/public_project_page_screen.h"
#include "features/release/presentation/publishing_dashboard_screen.h"
#include "features/release/presentation/publishing_workspace_screen.h"
#include "features/release/presentation/revenue_dashboard_screen.h"
#include "features/workflow/presentation/automation_center_screen.h"
#include "features/workflow/presentation/automation_templates_screen.h"
#include "features/workflow/presentation/execution_monitor_screen.h"
#include "features/workflow/presentation/rule_editor_screen.h"
#include "features/workflow/presentation/workflow_editor_screen.h"
#include "features/workflow/presentation/workflow_library_screen.h"

#include <QPointer>

#include <memory>

namespace zelk {

namespace {

const Clock& clockOf(const ModuleScreenContext& context) {
  if (context.providers != nullptr) {
    if (const Clock* clock = context.providers->read(projectClockProvider)) return *clock;
  }
  return SystemClock::instance();
}

// The rule is dropped: there is nowhere to keep it yet.
using RuleSink = std::function<void(const AutomationRule&)>;
template <typename Build>
ModuleScreenBuilder withNotConnectedNotice(Build build) {
  return [build](const ModuleScreenContext& context, QWidget* parent) -> QWidget* {
    auto anchor = std::make_shared<QPointer<QWidget>>();
    const RuleSink notice = [anchor](const AutomationRule&) {
      if (*anchor == nullptr) return;
      if (NoticeHost* host = NoticeHost::of(*anchor)) host->show(kAutomationNotConnectedNotice);
    };
    QWidget* screen = build(notice, clockOf(context), parent);
    *anchor = screen;
    return screen;
  };
}

// A screen over the app's providers; without them (route tables built for
// tests) the module's stand-in.
template <typename Screen>
ModuleScreenBuilder overProviders(const char* id) {
  return [id](const ModuleScreenContext& context, QWidget* parent) -> QWidget* {
    if (context.providers == nullptr) {
      const ModuleCatalogEntry* entry = nullptr;
      for (const ModuleCatalogEntry& candidate : moduleCatalog()) {
        if (candidate.id == QLatin1String(id)) entry = &candidate;
      }
      return new NotBuiltYetPage(entry->route, entry->title, entry->icon, parent);
    }
    return new Screen(*context.providers, parent);
  };
}

}  // namespace

ModuleScreenBuilder studioModuleScreen(const char* name) {
  const QLatin1String id(name);
  if (id == QLatin1String("automation-center")) {
    return [](QWidget* parent) { return new AutomationCenterScreen({}, {}, parent); };
  }
  if (id == QLatin1String("automation-templates")) {
    return withNotConnectedNotice([](RuleSink notice, const Clock& clock, QWidget* parent) {
      return new AutomationTemplatesScreen(std::move(notice), clock, parent);
    });
  }
  if (id == QLatin1String("rule-editor")) {
    return withNotConnectedNotice([](RuleSink notice, const Clock& clock, QWidget* parent) {
      return new RuleEditorScreen({}, std::move(notice), clock, parent);
    });
  }
  if (id == QLatin1String("execution-monitor")) {
    return [](QWidget* parent) { return new ExecutionMonitorScreen(WorkflowMonitorSnapshot{}, parent); };
  }
  if (id == QLatin1String("workflow-editor")) {
    return [](QWidget* parent) {
      return new WorkflowEditorScreen(WorkflowValidationService({}, {}), QStringLiteral("manual.noop"), {}, parent);
    };
  }
  if (id == QLatin1String("workflow-library")) {
    return [](QWidget* parent) { return new WorkflowLibraryScreen(WorkflowTemplateRegistry(std::map<QString, WorkflowDefinition>{}), parent); };
  }
  if (id == QLatin1String("publishing-workspace")) return overProviders<PublishingWorkspaceScreen>(name);
  if (id == QLatin1String("publishing-dashboard")) return overProviders<PublishingDashboardScreen>(name);
  if (id == QLatin1String("discovery")) return overProviders<DiscoveryHomeScreen>(name);
  if (id == QLatin1String("public-project-page")) return overProviders<PublicProjectPageScreen>(name);
  if (id == QLatin1String("revenue")) return overProviders<RevenueDashboardScreen>(name);
  return {};
}

}  // namespace zelk
