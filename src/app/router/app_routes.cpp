/*
 * Builds the route table that AppRouter matches from top to bottom, pairing each path with a
 * function that creates its screen or with a redirect. The builders run when a page is shown, long
 * after appRoutes() has returned, so they hold the context by value. Callbacks given to screens
 * hold the router in a QPointer and do nothing once it is gone. Builders that dereference the
 * provider container test it first and fall back to a NotBuiltYetPage. Screens navigate with go()
 * where the stack is to be replaced and with push() where the user should be able to come back.
 */
#include "app/router/app_routes.h"

#include "app/engines/engine_routes.h"
#include "app/modules/module_catalog_routes.h"
#include "app/navigation/navigation_history_controller.h"
#include "app/plugins/plugin_manager_route.h"
#include "app/router/account_cloud_center_route.h"
#include "app/router/app_router.h"
#include "app/router/not_built_yet_page.h"
#include "app/router/route_location.h"
#include "app/shell/app_shell_frames.h"
#include "app/shell/collaboration_comments_screen.h"
#include "app/shell/shell_navigation.h"
#include "app/shell/zelk_app_shell.h"
#include "app/splash/splash_screen.h"
#include "core/enterprise/studio_registry.h"
#include "core/security/presentation/project_lock_screen.h"
#include "core/security/presentation/security_settings_screen.h"
#include "core/state/provider_container.h"
#include "core/time/project_clock_provider.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_app_bar.h"
#include "features/agents/application/agent_orchestrator.h"
#include "features/agents/application/demo_agents.h"
#include "features/agents/presentation/agent_platform_page.h"
#include "features/agents/presentation/agent_workspace_screen.h"
#include "features/agents/presentation/mcp_servers_screen.h"
#include "features/ai/presentation/advanced_ai_studio_screen.h"
#include "features/ai/presentation/ai_generation_queue_screen.h"
#include "features/ai/presentation/ai_prompt_composer_screen.h"
#include "features/ai/presentation/ai_provider_workspace_screen.h"
#include "features/ai/presentation/project_ai_generation_gallery_screen.h"
#include "features/assets/presentation/asset_browser_screen.h"
#include "features/auth/application/auth_router_state.h"
#include "features/auth/presentation/forgot_password_screen.h"
#include "features/auth/presentation/login_screen.h"
#include "features/auth/presentation/register_screen.h"
#include "features/bible/presentation/project_bible_screen.h"
#include "features/cinematic_production/presentation/cinematic_production_workspace_screen.h"
#include "features/cinematic_production/presentation/production_validation_center_screen.h"
#include "features/content_capabilities/presentation/content_capability_matrix_screen.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/production_assets/presentation/production_asset_workspace_screen.h"
#include "features/project_resilience/presentation/project_resilience_workspace_screen.h"
#include "features/projects/presentation/create_project_screen.h"
#include "features/projects/presentation/project_list_screen.h"
#include "features/references/presentation/project_reference_library_screen.h"
#include "features/references/presentation/reference_comparison_screen.h"
#include "features/settings/presentation/about_screen.h"
#include "features/settings/presentation/keyboard_navigation_screen.h"
#include "features/settings/presentation/settings_hub_screen.h"
#include "features/settings/presentation/storage_locations_screen.h"
#include "features/settings/presentation/theme_settings_screen.h"
#include "features/story/presentation/scene_page.h"
#include "features/studio/presentation/studio_management_panel.h"
#include "features/task_center/presentation/project_task_center_screen.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace zelk {

namespace {

// Height passed to the desktop shell for the module pages; the account centre uses its own value
// below.
constexpr int kModuleTopBarHeight = 32;
constexpr int kAccountCentreTopBarHeight = 52;


// Wraps a page builder so that its widget ends up inside the desktop shell. The content is built
// first, with the same router and state, and then handed to the frame. Everything is captured by
// value because the returned builder lives on in the route table.
RoutePageBuilder inDesktopShell(const AppRouteContext& context, RoutePageBuilder content, int topBarHeight) {
  return [content = std::move(content), context, topBarHeight](AppRouter& router, const RouterState& state) {
    return buildDesktopShell(ShellFrameContext{context.providers, &router, context.history, context.signOut},
                             content(router, state), topBarHeight);
  };
}

// The screen an app shell shows, built afresh whenever the shell rebuilds.
using ShellScreen = std::function<QWidget*(ProviderContainer&, QPointer<AppRouter>)>;

// What appShell() puts inside the shell. Both workspace values leave the content builder empty;
// they differ only in whether a project id is read from the path.
enum class ShellBody { screen, workspace, workspaceOfProject };

// The app shell around a screen (a "not built yet" page without one), or
// around the workspace; the project's workspace takes the project id from
// the path.
AppRoute appShell(const AppRouteContext& context, const QString& path, ShellBody body = ShellBody::screen,
                  ShellScreen screen = {}) {
  return AppRoute::page(path, [context, body, screen](AppRouter& router, const RouterState& state) -> QWidget* {
    // ZelkAppShell needs a container reference, so without one the whole shell is left out, not
    // just its content.
    if (context.providers == nullptr) return new NotBuiltYetPage(state.location);
    std::optional<QString> projectId;
    // The key must match the name in the route pattern. For "/studio/:projectId", opening
    // /studio/abc gives "abc"; for the other bodies the id stays none. A pattern lacking that name
    // would give an empty id here, not none.
    if (body == ShellBody::workspaceOfProject) projectId = state.pathParameters.value(QStringLiteral("projectId"));
    const QString location = state.location;
    // Left empty for the workspace bodies; an empty builder is what makes the shell show the
    // workspace.
    ZelkAppShell::ContentBuilder content;
    if (body == ShellBody::screen) {
      content = [location] { return new NotBuiltYetPage(location); };
      if (screen) {
        // The container is kept as a plain pointer, so it must outlive the shell, which can call
        // this again on a rebuild. The router is guarded instead, and the screen function has to
        // expect a null one.
        content = [screen, providers = context.providers, target = QPointer<AppRouter>(&router)] {
          return screen(*providers, target);
        };
      }
    }
    return new ZelkAppShell(*context.providers, router, std::move(content), context.signOut, projectId,
                            context.history);
  });
}

// A screen's own back: a pushed page pops, one that replaced another returns
// to the location before it in the history.
struct BackTo {
  // Both are guarded, because a screen can keep its copy of this object longer than the router or
  // the history exists.
  QPointer<AppRouter> router;
  QPointer<NavigationHistoryController> history;

  // Tests the same cases in the same order as the call operator; change the two together, or a
  // screen may offer a back that does nothing.
  bool possible() const {
    if (!router) return false;
    return router->canPop() || (history && history->previous().has_value());
  }
  void operator()() const {
    if (!router) return;
    // The test comes first because pop() throws StateError on the last page. With two pages on the
    // stack this pops; with one it falls through to the history.
    if (router->canPop()) {
      router->pop();
    } else if (history) {
      goBack(*history, *router);
    }
  }
};

// Navigation for a screen inside a shell: the router may be gone by the time
// the screen asks.
std::function<void(const QString&)> goWith(QPointer<AppRouter> router) {
  // Uses go(), so the location replaces the whole stack and canPop() is false afterwards.
  return [router](const QString& location) {
    if (router) router->go(location);
  };
}

// The generation queue of one target inside the app shell; the image
// providers are offered for images, none yet for video.
AppRoute aiGenerator(const AppRouteContext& context, const QString& path, PromptTarget target) {
  // The same provider lists are passed for either target, and the router is ignored, as this
  // screen gets no navigation callback.
  return appShell(context, path, ShellBody::screen, [target](ProviderContainer& providers, QPointer<AppRouter>) {
    return new AiGenerationQueueScreen(providers, target, {QStringLiteral("openai"), QStringLiteral("comfyui")}, {});
  });
}

}  // namespace

// The keys have to stay the same as those the "/scene" builder in appRoutes() reads, "id" and
// "title".
QString sceneLocation(const QString& id, const QString& title) {
  return RouteLocation::build(QStringLiteral("/scene"), {{QStringLiteral("id"), id}, {QStringLiteral("title"), title}})
      .text();
}

// Order is part of the behaviour: when two patterns match one path, the earlier entry wins, so put
// a specific path before a pattern that would also take it. The pointers inside the context are
// copied as pointers, so the container they lead to must outlive the router and its pages.
std::vector<AppRoute> appRoutes(const AppRouteContext& context) {
  std::vector<AppRoute> routes;
  const auto add = [&routes](AppRoute route) { routes.push_back(std::move(route)); };
  const auto addEnginePanels = [&add](std::initializer_list<const char*> paths) {
    // The result is dereferenced straight away, so list only paths for which enginePanelRoute()
    // has an entry.
    for (const char* path : paths) add(*enginePanelRoute(QString::fromUtf8(path)));
  };

  add(AppRoute::page(QStringLiteral("/splash"), [](AppRouter& router, const RouterState&) {
    QPointer<AppRouter> target(&router);
    return new SplashScreen([target] {
      // go() rather than push(), so the splash page does not stay on the stack beneath the
      // dashboard.
      if (target) target->go(QStringLiteral("/dashboard"));
    });
  }));
  add(AppRoute::page(QStringLiteral("/login"), [context](AppRouter& router, const RouterState& state) -> QWidget* {
    if (context.providers == nullptr) return new NotBuiltYetPage(state.location);
    QPointer<AppRouter> target(&router);
    LoginScreen::Actions actions;
    // The state is copied, since the user presses the link after the builder has returned. Passing
    // it on lets authPageLocation() work from the location the login page was opened with.
    actions.createAccount = [target, state] {
      if (target) target->go(authPageLocation(QStringLiteral("/register"), state));
    };
    actions.forgotPassword = [target, state] {
      if (target) target->go(authPageLocation(QStringLiteral("/forgot-password"), state));
    };
    actions.google = context.signInWithGoogle;
    actions.github = context.signInWithGitHub;
    return new LoginScreen(*context.providers, actions);
  }));
  // Shared by the register and forgot-password pages. It runs while the page is built and returns
  // the callback for later, holding a guarded router and a copy of the page's state.
  const auto backToSignIn = [](AppRouter& router, const RouterState& state) {
    QPointer<AppRouter> target(&router);
    return [target, state] {
      if (target) target->go(authPageLocation(QStringLiteral("/login"), state));
    };
  };
  add(AppRoute::page(QStringLiteral("/register"), [backToSignIn](AppRouter& router, const RouterState& state) {
    return new RegisterScreen(backToSignIn(router, state));
  }));
  add(AppRoute::page(QStringLiteral("/forgot-password"), [backToSignIn](AppRouter& router, const RouterState& state) {
    return new ForgotPasswordScreen(backToSignIn(router, state));
  }));
  add(appShell(context, QStringLiteral("/dashboard"), ShellBody::screen, [](ProviderContainer& providers, auto router) {
    // The screen gets two ways to navigate: the first replaces the stack, the second opens a page
    // on top, so that popping returns to the dashboard.
    return new DashboardScreen(providers, {goWith(router), [router](const QString& location) {
                                             if (router) router->push(location);
                                           }});
  }));
  add(appShell(context, QStringLiteral("/projects"), ShellBody::screen, [](ProviderContainer& providers, auto router) {
    return new ProjectListScreen(providers, goWith(router));
  }));
  add(appShell(context, QStringLiteral("/projects/create"), ShellBody::screen,
               [](ProviderContainer& providers, auto router) {
                 return new CreateProjectScreen(providers, goWith(router));
               }));
  // The project's workspace shows its overview poster while nothing is selected.
  add(appShell(context, QStringLiteral("/studio/:projectId"), ShellBody::workspaceOfProject));
  add(AppRoute::page(QStringLiteral("/enterprise-studio"), [](AppRouter&, const RouterState&) -> QWidget* {
    // Looked up when the page is opened, not when the table is built, so each opening reads the
    // registry's current studio.
    const enterprise::Studio& studio = enterprise::DemoStudio::registry().studio();
    return new StudioManagementPanel(studio.name, studio.plan);
  }));
  addEnginePanels({"/knowledge"});
  add(AppRoute::page(QStringLiteral("/agents"), [](AppRouter&, const RouterState&) -> QWidget* {
    // The agent count is taken once, at build time; the open page is not told of later changes
    // here.
    return new AgentPlatformPage(static_cast<int>(agent::DemoAgents::orchestrator().agents().size()), 0);
  }));
  addEnginePanels({"/creative-os", "/xr-studio", "/metaverse"});
  // An entry without a screen. After it matches, resolve() starts again with /login, so the
  // top-level redirect also gets its say on the new location, and the step counts towards the
  // redirect limit.
  add(AppRoute::redirecting(QStringLiteral("/authentication"),
                            [](const RouterState&) { return QStringLiteral("/login"); }));
  // The shell builds its content again when it rebuilds; the typed prompt
  // belongs to the page and outlives those rebuilds.
  add(AppRoute::page(QStringLiteral("/ai-studio"), [context](AppRouter& router, const RouterState& state) -> QWidget* {
    if (context.providers == nullptr) return new NotBuiltYetPage(state.location);
    // Owned jointly by the content builder and by the edit handler of the studio it creates. If
    // the user types "castle" and the shell rebuilds, the old studio goes but the text stays, and
    // the next studio starts with "castle". Each opening of the page begins with an empty prompt.
    auto prompt = std::make_shared<QString>();
    const QPointer<AppRouter> target(&router);
    ZelkAppShell::ContentBuilder content = [prompt, target] {
      // Turns a fixed location into a callback without arguments, the form the studio's two
      // buttons take.
      const auto push = [target](const QString& location) {
        return [target, location] {
          if (target) target->push(location);
        };
      };
      auto* studio = new AdvancedAiStudioScreen(push(QStringLiteral("/ai/image-generator")),
                                                push(QStringLiteral("/ai/video-generator")));
      // Filled in before the signal is connected, so restoring the text does not count as an edit
      // and write back into the string being read.
      studio->promptField()->setPlainText(*prompt);
      // The studio is also the context object, so the connection ends with it and no handler of a
      // replaced studio remains.
      QObject::connect(studio, &AdvancedAiStudioScreen::promptEdited, studio,
                       [prompt](const QString& text) { *prompt = text; });
      return studio;
    };
    return new ZelkAppShell(*context.providers, router, std::move(content), context.signOut, std::nullopt,
                            context.history);
  }));
  add(aiGenerator(context, QStringLiteral("/ai/image-generator"), PromptTarget::image));
  add(aiGenerator(context, QStringLiteral("/ai/video-generator"), PromptTarget::video));
  add(AppRoute::page(QStringLiteral("/collaboration/comments"),
                     [](AppRouter&, const RouterState&) { return new CollaborationCommentsScreen({}); }));
  add(AppRoute::page(QStringLiteral("/account/cloud-center"),
                     inDesktopShell(
                         context,
                         [context](AppRouter& router, const RouterState& state) -> QWidget* {
                           // The test sits inside the wrapped content, so the placeholder still
                           // appears within the desktop shell.
                           if (context.providers == nullptr) return new NotBuiltYetPage(state.location);
                           return buildAccountCloudCenter(*context.providers, router, state);
                         },
                         kAccountCentreTopBarHeight)));
  // Older links to the account centre keep their query (the tab to open).
  add(AppRoute::redirecting(QStringLiteral("/account-cloud"), [](const RouterState& state) {
    // For /account-cloud?tab=2 the question mark is at index 14 and mid(14) gives "?tab=2", so the
    // target is /account/cloud-center?tab=2. Without a query indexOf() returns -1 and nothing is
    // appended; mid() must not be reached with that value, as it would return the whole location.
    const qsizetype question = state.location.indexOf(QLatin1Char('?'));
    return QStringLiteral("/account/cloud-center") + (question < 0 ? QString() : state.location.mid(question));
  }));
  add(AppRoute::page(QStringLiteral("/settings"), [context](AppRouter& router, const RouterState& state) -> QWidget* {
    if (context.providers == nullptr) return new NotBuiltYetPage(state.location);
    QPointer<AppRouter> target(&router);
    return new SettingsHubScreen(*context.providers, [target](const QString& location) {
      // Pushed, so the hub stays underneath and popping a settings page leads back to it.
      if (target) target->push(location);
    });
  }));
  add(AppRoute::page(QStringLiteral("/settings/storage-locations"),
                     [context](AppRouter&, const RouterState& state) -> QWidget* {
                       if (context.providers == nullptr) return new NotBuiltYetPage(state.location);
                       return new StorageLocationsScreen(*context.providers);
                     }));
  add(AppRoute::page(QStringLiteral("/theme-settings"), [context](AppRouter&, const RouterState& state) -> QWidget* {
    if (context.providers == nullptr) return new NotBuiltYetPage(state.location);
    return new ThemeSettingsScreen(*context.providers);
  }));
  add(AppRoute::page(QStringLiteral("/security"),
                     [](AppRouter&, const RouterState&) { return new SecuritySettingsScreen; }));
  // Opened directly, the lock screen has no project to unlock.
  add(AppRoute::page(QStringLiteral("/security/lock"),
                     [](AppRouter&, const RouterState&) { return new ProjectLockScreen(QStringLiteral("Proyek")); }));
  // This path and the next one open the same workspace, with no project id passed to the shell.
  add(appShell(context, QStringLiteral("/workspace"), ShellBody::workspace));
  add(appShell(context, QStringLiteral("/studio"), ShellBody::workspace));
  add(AppRoute::page(QStringLiteral("/ai/composer"), [context](AppRouter&, const RouterState& state) -> QWidget* {
    if (context.providers == nullptr) return new NotBuiltYetPage(state.location);
    // The composer gets just the clock, not the container; it is read anew for each page.
    return new AiPromptComposerScreen(*context.providers->read(projectClockProvider));
  }));
  // Opens the same image queue screen as /ai/image-generator, under a location of its own.
  add(aiGenerator(context, QStringLiteral("/ai/history"), PromptTarget::image));
  add(AppRoute::page(QStringLiteral("/ai/gallery"), [context](AppRouter& router, const RouterState& state) -> QWidget* {
    if (context.providers == nullptr) return new NotBuiltYetPage(state.location);
    const QPointer<AppRouter> target(&router);
    return new ProjectAiGenerationGalleryScreen(
        *context.providers, [target](const QString& referencePath, const QString& generatedPath) {
          if (!target) return;
          // The two keys must match those the "/references/compare" builder reads further down.
          // Pushing keeps the gallery beneath the comparison.
          target->push(RouteLocation::build(QStringLiteral("/references/compare"),
                                            {{QStringLiteral("reference"), referencePath},
                                             {QStringLiteral("generated"), generatedPath}})
                           .text());
        });
  }));
  add(appShell(context, QStringLiteral("/ai/providers"), ShellBody::screen, [](ProviderContainer& providers, auto router) {
    // Given push() instead of goWith(), so a location opened from here goes on top and this
    // workspace can be returned to.
    return new AiProviderWorkspaceScreen(providers, [router](const QString& location) {
      if (router) router->push(location);
    });
  }));
  add(AppRoute::page(QStringLiteral("/assets"), [context](AppRouter&, const RouterState& state) -> QWidget* {
    if (context.providers == nullptr) return new NotBuiltYetPage(state.location);
    return new AssetBrowserScreen(*context.providers);
  }));
  add(AppRoute::page(QStringLiteral("/ai/mcp-servers"), [context](AppRouter& router, const RouterState& state) -> QWidget* {
    if (context.providers == nullptr) return new NotBuiltYetPage(state.location);
    QPointer<AppRouter> target(&router);
    return new McpServersScreen(*context.providers, [target](const QString& location) {
      if (target) target->push(location);
    });
  }));
  add(AppRoute::page(QStringLiteral("/ai/agent"), [context](AppRouter&, const RouterState& state) -> QWidget* {
    if (context.providers == nullptr) return new NotBuiltYetPage(state.location);
    return new AgentWorkspaceScreen(*context.providers);
  }));
  add(AppRoute::page(QStringLiteral("/references"), [context](AppRouter&, const RouterState& state) -> QWidget* {
    if (context.providers == nullptr) return new NotBuiltYetPage(state.location);
    return new ProjectReferenceLibraryScreen(*context.providers);
  }));
  add(AppRoute::page(QStringLiteral("/bible"), [context](AppRouter& router, const RouterState& state) -> QWidget* {
    if (context.providers == nullptr) return new NotBuiltYetPage(state.location);
    const BackTo back{&router, context.history};
    // The check and the action share one BackTo value, so both judge by the same router and
    // history. The check is a function because the answer can change while the page is open.
    return new ProjectBibleScreen(*context.providers, {[back] { return back.possible(); }, back});
  }));
  add(AppRoute::page(QStringLiteral("/content-capabilities"),
                     [](AppRouter&, const RouterState&) { return new ContentCapabilityMatrixScreen; }));
  for (const ProductionMockupKind kind :
       {ProductionMockupKind::creature, ProductionMockupKind::vehicle, ProductionMockupKind::prop}) {
    const QString path = productionAssetKindPath(kind);
    // Two entries for each kind: the bare path opens the workspace with no asset chosen, the one
    // ending in "/:id" with that asset.
    for (const QString& pattern : {path, path + QStringLiteral("/:id")}) {
      add(AppRoute::page(pattern, [kind](AppRouter&, const RouterState& state) {
        // find() tells a missing id from an empty one: the bare path has no such key and must give
        // none, whereas value() would give an empty string.
        const auto id = state.pathParameters.find(QStringLiteral("id"));
        return new ProductionAssetWorkspaceScreen(
            kind, id == state.pathParameters.end() ? std::nullopt : std::optional<QString>(id.value()));
      }));
    }
  }
  add(AppRoute::page(QStringLiteral("/cinematic-production"), [](AppRouter& router, const RouterState&) -> QWidget* {
    QPointer<AppRouter> target(&router);
    // The import callback needs the screen, yet must exist before the screen's constructor runs.
    // This shared slot is captured empty and filled right after construction. It holds a QPointer,
    // so it neither owns the widget nor dangles after the widget is destroyed.
    auto screen = std::make_shared<QPointer<QWidget>>();
    const auto importAudio = [screen] {
      // Looked up at the time of the call, when the screen has its place in the window; with the
      // screen gone or no host found, no notice is shown.
      NoticeHost* host = *screen ? NoticeHost::of(*screen) : nullptr;
      if (host != nullptr) {
        host->show(QStringLiteral("Audio import siap melalui Audio Import Service."), std::chrono::seconds(4));
      }
    };
    // The validation centre replaces the workspace instead of stacking on it.
    const auto openValidationCenter = [target] {
      if (target) target->go(QStringLiteral("/production-validation"));
    };
    *screen = new CinematicProductionWorkspaceScreen(importAudio, openValidationCenter);
    return *screen;
  }));
  add(AppRoute::page(QStringLiteral("/production-validation"), [](AppRouter&, const RouterState&) {
    return new ProductionValidationCenterScreen({}, [] {});
  }));
  add(AppRoute::page(QStringLiteral("/studio-command-center"), [](AppRouter&, const RouterState&) -> QWidget* {
    const enterprise::Studio& studio = enterprise::DemoStudio::registry().studio();
    // Only the name and plan come from the registry; the numbers and the section are fixed here.
    return new StudioCommandCenter({studio.name, studio.plan, 2, 0, 0, QStringLiteral("Overview")});
  }));
  // One entry per view, each capturing its own view by value, so the screen opens on the view its
  // path belongs to.
  for (const ProjectResilienceView view : kProjectResilienceViews) {
    add(AppRoute::page(resilienceViewRoute(view), [context, view](AppRouter&, const RouterState& state) -> QWidget* {
      if (context.providers == nullptr) return new NotBuiltYetPage(state.location);
      return new ProjectResilienceWorkspaceScreen(*context.providers, view);
    }));
  }
  add(AppRoute::page(QStringLiteral("/tasks"), [context](AppRouter&, const RouterState& state) -> QWidget* {
    if (context.providers == nullptr) return new NotBuiltYetPage(state.location);
    return new ProjectTaskCenterScreen(*context.providers);
  }));
  add(AppRoute::page(QStringLiteral("/about"), [](AppRouter&, const RouterState&) { return new AboutScreen; }));
  add(AppRoute::page(QStringLiteral("/scene"), [context](AppRouter& router, const RouterState& state) -> QWidget* {
    if (context.providers == nullptr) return new NotBuiltYetPage(state.location);
    QPointer<AppRouter> target(&router);
    // A missing title falls back to "Scene" while a missing id becomes an empty string:
    // /scene?id=7 opens id "7" titled "Scene".
    return new ScenePage(*context.providers, state.queryParameters.value(QStringLiteral("id")),
                         state.queryParameters.value(QStringLiteral("title"), QStringLiteral("Scene")),
                         {BackTo{&router, context.history},
                          [target] {
                            // The asset browser opens on top, so popping it returns to the scene
                            // page.
                            if (target) target->push(QStringLiteral("/assets"));
                          }});
  }));
  add(AppRoute::page(QStringLiteral("/keyboard-shortcuts"),
                     [](AppRouter&, const RouterState&) { return new KeyboardNavigationScreen; }));
  add(AppRoute::page(QStringLiteral("/references/compare"), [](AppRouter&, const RouterState& state) {
    // Either value is an empty string when its key is absent from the query, so the screen must
    // cope with that.
    return new ReferenceComparisonScreen(state.queryParameters.value(QStringLiteral("reference")),
                                         state.queryParameters.value(QStringLiteral("generated")));
  }));
  // This wrapper is called with the content alone and has no router to pass on, so both the frame
  // and the content receive nullptr. Anything used inside it has to manage without a router.
  const DesktopShellWrapper wrapModule = [context](const ShellContentBuilder& content) {
    return buildDesktopShell(ShellFrameContext{context.providers, nullptr, context.history, context.signOut},
                             content(nullptr), kModuleTopBarHeight);
  };
  add(moduleHubRoute(wrapModule));
  // Moved over one by one in the order of the catalogue, which decides between entries matching
  // the same path.
  for (AppRoute& route : moduleCatalogRoutes(wrapModule, context.providers)) add(std::move(route));
  add(pluginManagerRoute());
  // Added last, so an earlier entry that matches one of these paths takes precedence over the
  // engine panel.
  addEnginePanels({"/render", "/animation", "/audio", "/virtual-production", "/publishing"});
  return routes;
}

}  // namespace zelk
