/*
 * Picks the screen builder for an automation, workflow, publishing, creator or marketplace module
 * by comparing its id with the known names in turn. The matching branch only returns a builder;
 * the screen is created when that builder is called for a page. Branches differ in what the screen
 * needs: just a parent, the provider container, the page's router, or a callback that reports that
 * nothing was saved. The helper templates cover the container and callback cases, so a branch
 * mostly names its screen type.
 */
#include "app/modules/studio_module_screens.h"

#include "app/modules/module_catalog.h"
#include "app/router/app_router.h"
#include "app/router/not_built_yet_page.h"
#include "core/state/provider_container.h"
#include "core/time/clock.h"
#include "core/time/project_clock_provider.h"
#include "design_system/notice_host.h"
#include "features/creator/presentation/ai_studio_screen.h"
#include "features/creator/presentation/creator_dashboard_screen.h"
#include "features/creator/presentation/creator_sidebar_screen.h"
#include "features/creator/presentation/creator_workspace_screen.h"
#include "features/creator/presentation/dashboard_metrics_screen.h"
#include "features/creator/presentation/donation_dashboard_screen.h"
#include "features/creator/presentation/donation_screen.h"
#include "features/creator/presentation/final_creator_dashboard_screen.h"
#include "features/creator/presentation/mobile_navigation_screen.h"
#include "features/creator/presentation/portfolio_builder_screen.h"
#include "features/marketplace/presentation/agent_permission_screen.h"
#include "features/marketplace/presentation/create_product_wizard_screen.h"
#include "features/marketplace/presentation/creator_store_screen.h"
#include "features/marketplace/presentation/marketplace_home_screen.h"
#include "features/marketplace/presentation/marketplace_workspace_screen.h"
#include "features/marketplace/presentation/my_library_screen.h"
#include "features/marketplace/presentation/product_detail_screen.h"
#include "features/marketplace/presentation/seller_center_screen.h"
#include "features/release/presentation/discovery_home_screen.h"
#include "features/release/presentation/public_project_page_screen.h"
#include "features/release/presentation/publishing_dashboard_screen.h"
#include "features/release/presentation/publishing_workspace_screen.h"
#include "features/release/presentation/revenue_dashboard_screen.h"
#include "features/workflow_screens/presentation/automation_center_screen.h"
#include "features/workflow_screens/presentation/automation_templates_screen.h"
#include "features/workflow_screens/presentation/execution_monitor_screen.h"
#include "features/workflow_screens/presentation/rule_editor_screen.h"
#include "features/workflow_screens/presentation/workflow_editor_screen.h"
#include "features/workflow_screens/presentation/workflow_library_screen.h"

#include <QPointer>

#include <memory>

namespace zelk {

namespace {

// Prefers the project clock from the container. The system clock is used both when there is no
// container and when the container's clock is null, so the caller gets a usable reference either
// way. The clock is not owned by the caller.
const Clock& clockOf(const ModuleScreenContext& context) {
  if (context.providers != nullptr) {
    if (const Clock* clock = context.providers->read(projectClockProvider)) return *clock;
  }
  return SystemClock::instance();
}

// The rule or workflow is dropped: there is nowhere to keep it yet, and the
// notice says so.
using RuleSink = std::function<void(const AutomationRule&)>;
using WorkflowSink = std::function<void(const WorkflowDefinition&)>;
// Item is named by the caller and Build is deduced. Build is called with the notice callback, the
// clock and the parent, and returns the new screen. The callback has to exist before the screen
// does, yet needs the screen to find its notice host; the shared anchor bridges that gap.
template <typename Item, typename Build>
ModuleScreenBuilder withNotConnectedNotice(const QString& text, Build build) {
  return [text, build](const ModuleScreenContext& context, QWidget* parent) -> QWidget* {
    // Made anew on each build, so two screens from the same builder do not share an anchor. It is
    // shared because the callback is copied into the screen, and those copies must see the pointer
    // that is set later.
    auto anchor = std::make_shared<QPointer<QWidget>>();
    const std::function<void(const Item&)> notice = [anchor, text](const Item&) {
      // Null until the screen has been built and again once it is destroyed; the callback then
      // does nothing. It also stays silent when no notice host is found for the screen.
      if (*anchor == nullptr) return;
      if (NoticeHost* host = NoticeHost::of(*anchor)) host->show(text);
    };
    // The anchor can be filled only after this returns, so a notice raised inside the screen's
    // constructor is not shown.
    QWidget* screen = build(notice, clockOf(context), parent);
    *anchor = screen;
    return screen;
  };
}

// A screen over the app's providers; without them (route tables built for
// tests) the module's stand-in.
template <typename Screen>
ModuleScreenBuilder overProviders(const char* id) {
  // Keeps the pointer rather than a copy of the text, so the id must outlive the builder.
  return [id](const ModuleScreenContext& context, QWidget* parent) -> QWidget* {
    if (context.providers == nullptr) {
      const ModuleCatalogEntry* entry = nullptr;
      // The catalogue is searched when a page is built, not when the builder is made, so asking
      // for a builder does not itself call moduleCatalog(). The id must be one the catalogue
      // lists, since the page takes its route, title and icon from that entry.
      for (const ModuleCatalogEntry& candidate : moduleCatalog()) {
        if (candidate.id == QLatin1String(id)) entry = &candidate;
      }
      return new NotBuiltYetPage(entry->route, entry->title, entry->icon, parent);
    }
    return new Screen(*context.providers, parent);
  };
}

}  // namespace

// Each call makes a fresh builder, and at most one branch applies. The name must be a non-null,
// terminated string, and it has to outlive the result because the provider-backed branches pass it
// on to overProviders, which stores the pointer.
ModuleScreenBuilder studioModuleScreen(const char* name) {
  const QLatin1String id(name);
  if (id == QLatin1String("automation-center")) {
    return [](QWidget* parent) { return new AutomationCenterScreen({}, {}, parent); };
  }
  if (id == QLatin1String("automation-templates")) {
    // The notice takes the place of the screen's rule callback, so a rule handed over there ends
    // in a message rather than in storage.
    return withNotConnectedNotice<AutomationRule>(kAutomationNotConnectedNotice, [](RuleSink notice, const Clock& clock, QWidget* parent) {
      return new AutomationTemplatesScreen(std::move(notice), clock, parent);
    });
  }
  if (id == QLatin1String("rule-editor")) {
    return withNotConnectedNotice<AutomationRule>(kAutomationNotConnectedNotice, [](RuleSink notice, const Clock& clock, QWidget* parent) {
      return new RuleEditorScreen({}, std::move(notice), clock, parent);
    });
  }
  if (id == QLatin1String("execution-monitor")) {
    // Opens on a default-constructed snapshot; no running workflow is connected here.
    return [](QWidget* parent) { return new ExecutionMonitorScreen(WorkflowMonitorSnapshot{}, parent); };
  }
  if (id == QLatin1String("workflow-editor")) {
    // The editor's own step command is known, so a draft can be valid.
    return withNotConnectedNotice<WorkflowDefinition>(
        kWorkflowNotConnectedNotice, [](WorkflowSink notice, const Clock&, QWidget* parent) -> QWidget* {
          // The same command name goes to the validation service and to the editor. Change both
          // together, or the editor's own step would no longer be among the commands the service
          // was given.
          return new WorkflowEditorScreen(WorkflowValidationService({QStringLiteral("manual.noop")}, {}),
                                          QStringLiteral("manual.noop"), std::move(notice), parent);
        });
  }
  if (id == QLatin1String("workflow-library")) {
    // The registry is built from an empty map, so it holds no templates.
    return [](QWidget* parent) { return new WorkflowLibraryScreen(WorkflowTemplateRegistry(std::map<QString, WorkflowDefinition>{}), parent); };
  }
  // From here to the metrics screen the builders need the provider container, and show the
  // module's placeholder page without it.
  if (id == QLatin1String("publishing-workspace")) return overProviders<PublishingWorkspaceScreen>(name);
  if (id == QLatin1String("publishing-dashboard")) return overProviders<PublishingDashboardScreen>(name);
  if (id == QLatin1String("discovery")) return overProviders<DiscoveryHomeScreen>(name);
  if (id == QLatin1String("public-project-page")) return overProviders<PublicProjectPageScreen>(name);
  if (id == QLatin1String("revenue")) return overProviders<RevenueDashboardScreen>(name);
  if (id == QLatin1String("creator-workspace")) return overProviders<CreatorWorkspaceScreen>(name);
  if (id == QLatin1String("creator-metrics")) return overProviders<DashboardMetricsScreen>(name);
  // The screens from here on, except the product wizard, are created from the parent alone and
  // ignore the context.
  if (id == QLatin1String("creator-dashboard")) return plainModuleScreen<CreatorDashboardScreen>();
  if (id == QLatin1String("creator-final-dashboard")) return plainModuleScreen<FinalCreatorDashboardScreen>();
  if (id == QLatin1String("creator-ai-studio")) return plainModuleScreen<AiStudioScreen>();
  if (id == QLatin1String("creator-sidebar")) return plainModuleScreen<CreatorSidebarScreen>();
  if (id == QLatin1String("portfolio-builder")) return plainModuleScreen<PortfolioBuilderScreen>();
  if (id == QLatin1String("donation")) return plainModuleScreen<DonationScreen>();
  if (id == QLatin1String("donation-dashboard")) return plainModuleScreen<DonationDashboardScreen>();
  if (id == QLatin1String("mobile-navigation")) return plainModuleScreen<MobileNavigationScreen>();
  if (id == QLatin1String("marketplace")) return plainModuleScreen<MarketplaceHomeScreen>();
  if (id == QLatin1String("marketplace-workspace")) return plainModuleScreen<MarketplaceWorkspaceScreen>();
  if (id == QLatin1String("product-detail")) return plainModuleScreen<ProductDetailScreen>();
  if (id == QLatin1String("my-library")) return plainModuleScreen<MyLibraryScreen>();
  if (id == QLatin1String("creator-store")) return plainModuleScreen<CreatorStoreScreen>();
  if (id == QLatin1String("seller-center")) return plainModuleScreen<SellerCenterScreen>();
  if (id == QLatin1String("create-product")) {
    // Takes the context only for its router. The router is held through a QPointer, so the
    // callback does nothing if it was null from the start or has been destroyed while the wizard
    // is still open.
    return [](const ModuleScreenContext& context, QWidget* parent) {
      // The hub's tiles replace the stack, so only a pushed page is closed.
      return new CreateProductWizardScreen(
          [router = QPointer<AppRouter>(context.router)] {
            if (router && router->canPop()) router->pop();
          },
          parent);
    };
  }
  if (id == QLatin1String("agent-permissions")) return plainModuleScreen<AgentPermissionScreen>();
  // An unknown id gives an empty builder, which tests false and must not be called.
  return {};
}

}  // namespace zelk
