/*
 * Holds the fixed catalogue of modules and answers which one a location belongs to. Two helpers
 * make the entries: route for modules whose screen is reached at a location of its own, and screen
 * for modules that also carry a builder for their widget. makeCatalog lists them all,
 * moduleCatalog builds that list once and shares it, and the two lookups strip the query and
 * fragment from a location before they compare it with each entry's route.
 */
#include "app/modules/module_catalog.h"

#include "app/modules/studio_module_screens.h"
#include "app/modules/preview_module_screens.h"
#include "app/router/not_built_yet_page.h"
#include "features/settings/presentation/optional_tour_screen.h"
#include "features/settings/presentation/update_screen.h"
#include "features/settings/presentation/welcome_screen.h"
#include "l10n/app_localizations.h"

#include <QRegularExpression>

namespace zelk {

namespace {

// A module whose screen lives behind a route of its own.
ModuleCatalogEntry route(const char* group, const char* id, const char* title, const char* icon, const char* location) {
  // The entry starts with the id and then the group, while the helper takes the group first so
  // that the table reads by group. route("Engines", "audio", ...) gives id "audio", group
  // "Engines" and route "/audio". The last field, the builder, stays empty, so code that wants to
  // build a screen from an entry has to test it before calling; calling an empty std::function
  // throws.
  return ModuleCatalogEntry{QString::fromUtf8(id), QString::fromUtf8(group), QString::fromUtf8(title),
                            QString::fromUtf8(icon), QString::fromUtf8(location), {}};
}

// A module whose screen the catalogue builds, at "/modules/<id>" unless it has
// a location of its own. Until a module's screen lands, it opens the page
// that names it as not built yet.
ModuleCatalogEntry screen(const char* group, const char* id, const char* title, const char* icon,
                          const char* location = nullptr, ModuleScreenBuilder builder = {}) {
  // Route and builder start out empty because both are derived from the fields set here: the
  // default route from the id, and the fallback builder from the route, title and icon.
  ModuleCatalogEntry entry{QString::fromUtf8(id), QString::fromUtf8(group), QString::fromUtf8(title),
                           QString::fromUtf8(icon), {}, {}};
  // Without a location, "cinema" gets "/modules/cinema"; "welcome" brings its own and gets
  // "/onboarding". The id goes into the path unchanged, so a new id should contain neither "?" nor
  // "#": pathOf would cut the location there, and the entry could not be found.
  entry.route = location != nullptr ? QString::fromUtf8(location) : QStringLiteral("/modules/") + entry.id;
  // The lambda takes copies of the three strings, not a reference to the entry, which is a local
  // that has gone by the time the builder runs. The route must be set before this line, or the
  // page would be given an empty location.
  entry.builder = [location = entry.route, title = entry.title, icon = entry.icon](QWidget* parent) -> QWidget* {
    return new NotBuiltYetPage(location, title, icon, parent);
  };
  // Tested rather than assigned outright, so that an empty builder, whether left out or passed in,
  // does not wipe out the fallback page set above.
  if (builder) entry.builder = std::move(builder);
  return entry;
}

// Entries of one group stand together, and the vector keeps the order written here. Routes have to
// stay unique: moduleCatalogEntryAt returns the first match, so a second entry with the same route
// would never be found by location. The id, and not the title, makes the default route, so a title
// can change without moving the module: "creator-final-dashboard" is shown as "Creator Overview"
// and still opens at "/modules/creator-final-dashboard".
std::vector<ModuleCatalogEntry> makeCatalog() {
  // Where a screen comes from previewModuleScreen or studioModuleScreen, the id is written twice
  // in the entry, once for the catalogue and once for the function that supplies the builder; both
  // have to be changed together. These functions are called while the list is being made, whereas
  // the lambdas of the Platform group run each time a screen is built, so the welcome screen takes
  // the system locale at that moment and not at the time the catalogue was created.
  return {
      screen("Cinema & Production", "cinema", "Cinema Workspace", "movie_outlined", nullptr, previewModuleScreen("cinema")),
      screen("Cinema & Production", "animatic-preview", "Animatic Preview", "slideshow_outlined", nullptr, previewModuleScreen("animatic-preview")),
      screen("Cinema & Production", "branch-preview", "Branch Preview", "call_split", nullptr, previewModuleScreen("branch-preview")),
      screen("Cinema & Production", "continuity-checker", "Continuity Checker", "fact_check_outlined", nullptr, previewModuleScreen("continuity-checker")),
      screen("Cinema & Production", "performance-preview", "Performance Preview", "theater_comedy_outlined", nullptr, previewModuleScreen("performance-preview")),
      screen("Cinema & Production", "preview-modes", "Preview Modes", "preview_outlined", nullptr, previewModuleScreen("preview-modes")),
      screen("Cinema & Production", "shot-status", "Shot Status", "videocam_outlined", nullptr, previewModuleScreen("shot-status")),
      route("Cinema & Production", "cinematic-production", "Cinematic Production", "local_movies_outlined",
            "/cinematic-production"),
      route("Cinema & Production", "production-validation", "Production Validation", "rule_outlined",
            "/production-validation"),
      route("Cinema & Production", "creatures", "Creatures", "pets_outlined", "/creatures"),
      route("Cinema & Production", "vehicles", "Vehicles", "directions_car_outlined", "/vehicles"),
      route("Cinema & Production", "props", "Props", "category_outlined", "/props"),
      screen("Creator", "creator-workspace", "Creator Workspace", "brush_outlined", nullptr, studioModuleScreen("creator-workspace")),
      screen("Creator", "creator-dashboard", "Creator Dashboard", "space_dashboard_outlined", nullptr, studioModuleScreen("creator-dashboard")),
      screen("Creator", "creator-final-dashboard", "Creator Overview", "dashboard_customize_outlined", nullptr, studioModuleScreen("creator-final-dashboard")),
      screen("Creator", "creator-metrics", "Creator Metrics", "insights_outlined", nullptr, studioModuleScreen("creator-metrics")),
      screen("Creator", "creator-ai-studio", "Creator AI Studio", "auto_awesome_outlined", nullptr, studioModuleScreen("creator-ai-studio")),
      screen("Creator", "creator-sidebar", "Creator Sidebar", "view_sidebar_outlined", nullptr, studioModuleScreen("creator-sidebar")),
      screen("Creator", "portfolio-builder", "Portfolio Builder", "collections_bookmark_outlined", nullptr, studioModuleScreen("portfolio-builder")),
      screen("Creator", "donation", "Support", "favorite_border", "/donation", studioModuleScreen("donation")),
      screen("Creator", "donation-dashboard", "Donation Dashboard", "volunteer_activism_outlined", nullptr, studioModuleScreen("donation-dashboard")),
      screen("Creator", "mobile-navigation", "Mobile Navigation", "phone_android_outlined", nullptr, studioModuleScreen("mobile-navigation")),
      screen("Game", "game-creation", "Game Creation", "sports_esports_outlined", nullptr, previewModuleScreen("game-creation")),
      screen("Game", "level-editor", "Level Editor", "grid_on_outlined", nullptr, previewModuleScreen("level-editor")),
      screen("Game", "hud-designer", "HUD Designer", "dashboard_outlined", nullptr, previewModuleScreen("hud-designer")),
      screen("Marketplace", "marketplace", "Marketplace", "storefront_outlined", nullptr, studioModuleScreen("marketplace")),
      screen("Marketplace", "marketplace-workspace", "Marketplace Workspace", "store_mall_directory_outlined", nullptr, studioModuleScreen("marketplace-workspace")),
      screen("Marketplace", "product-detail", "Product Detail", "inventory_2_outlined", nullptr, studioModuleScreen("product-detail")),
      screen("Marketplace", "my-library", "My Library", "library_books_outlined", nullptr, studioModuleScreen("my-library")),
      screen("Marketplace", "creator-store", "Creator Store", "shopping_bag_outlined", nullptr, studioModuleScreen("creator-store")),
      screen("Marketplace", "seller-center", "Seller Center", "point_of_sale_outlined", nullptr, studioModuleScreen("seller-center")),
      screen("Marketplace", "create-product", "Create Product", "add_business_outlined", nullptr, studioModuleScreen("create-product")),
      screen("Marketplace", "agent-permissions", "Agent Permissions", "admin_panel_settings_outlined", nullptr, studioModuleScreen("agent-permissions")),
      screen("Multiverse", "multiverse", "Multiverse Workspace", "blur_circular_outlined", nullptr, previewModuleScreen("multiverse")),
      screen("Multiverse", "multiverse-graph", "Multiverse Graph", "hub_outlined", nullptr, previewModuleScreen("multiverse-graph")),
      screen("Multiverse", "universe-switcher", "Universe Switcher", "swap_horiz", nullptr, previewModuleScreen("universe-switcher")),
      screen("Multiverse", "create-universe", "Create Universe", "add_circle_outline", nullptr, previewModuleScreen("create-universe")),
      screen("Multiverse", "variant-inspector", "Variant Inspector", "compare_outlined", nullptr, previewModuleScreen("variant-inspector")),
      screen("Multiverse", "merge-preview", "Merge Preview", "merge_type", nullptr, previewModuleScreen("merge-preview")),
      screen("Multiverse", "portability-wizard", "Portability Wizard", "import_export", nullptr, previewModuleScreen("portability-wizard")),
      screen("Release & Publishing", "publishing-workspace", "Publishing Workspace", "publish_outlined", nullptr, studioModuleScreen("publishing-workspace")),
      screen("Release & Publishing", "publishing-dashboard", "Publishing Dashboard", "analytics_outlined", nullptr, studioModuleScreen("publishing-dashboard")),
      screen("Release & Publishing", "discovery", "Discovery", "explore_outlined", nullptr, studioModuleScreen("discovery")),
      screen("Release & Publishing", "public-project-page", "Public Project Page", "public_outlined", nullptr, studioModuleScreen("public-project-page")),
      screen("Release & Publishing", "revenue", "Revenue", "payments_outlined", nullptr, studioModuleScreen("revenue")),
      route("Release & Publishing", "publishing", "Publishing Channels", "campaign_outlined", "/publishing"),
      screen("World Simulation", "world-simulation", "World Simulation", "public", nullptr, previewModuleScreen("world-simulation")),
      screen("World Simulation", "world-health", "World Health", "monitor_heart_outlined", nullptr, previewModuleScreen("world-health")),
      screen("World Simulation", "event-feed", "Event Feed", "dynamic_feed_outlined", nullptr, previewModuleScreen("event-feed")),
      screen("World Simulation", "simulation-inspector", "Simulation Inspector", "manage_search", nullptr, previewModuleScreen("simulation-inspector")),
      screen("Platform", "welcome", "Welcome", "waving_hand_outlined", "/onboarding",
             [](QWidget* parent) { return new WelcomeScreen(AppLocalizations::resolve(QLocale::system()), parent); }),
      screen("Platform", "tour", "Product Tour", "tour_outlined", nullptr,
             [](QWidget* parent) { return new OptionalTourScreen(parent); }),
      screen("Platform", "updates", "Updates", "system_update_outlined", nullptr,
             [](QWidget* parent) { return new UpdateScreen(parent); }),
      route("Platform", "plugins", "Plugins", "extension_outlined", "/plugins"),
      route("Platform", "collaboration-comments", "Comments", "forum_outlined", "/collaboration/comments"),
      screen("Workflow & Automation", "automation-center", "Automation Center", "bolt_outlined", nullptr, studioModuleScreen("automation-center")),
      screen("Workflow & Automation", "automation-templates", "Automation Templates", "dashboard_customize_outlined", nullptr, studioModuleScreen("automation-templates")),
      screen("Workflow & Automation", "rule-editor", "Rule Editor", "rule", nullptr, studioModuleScreen("rule-editor")),
      screen("Workflow & Automation", "execution-monitor", "Execution Monitor", "monitor_outlined", nullptr, studioModuleScreen("execution-monitor")),
      screen("Workflow & Automation", "workflow-editor", "Workflow Editor", "account_tree_outlined", nullptr, studioModuleScreen("workflow-editor")),
      screen("Workflow & Automation", "workflow-library", "Workflow Library", "library_add_check_outlined", nullptr, studioModuleScreen("workflow-library")),
      route("AI Tools", "ai-composer", "Prompt Composer", "edit_note", "/ai/composer"),
      route("AI Tools", "ai-history", "Generation History", "history", "/ai/history"),
      route("AI Tools", "ai-gallery", "Generation Gallery", "photo_library_outlined", "/ai/gallery"),
      route("Engines", "render", "Render", "blur_on", "/render"),
      route("Engines", "animation", "Animation", "animation", "/animation"),
      route("Engines", "audio", "Audio", "graphic_eq", "/audio"),
      route("Engines", "virtual-production", "Virtual Production", "camera_outlined", "/virtual-production"),
      route("Engines", "enterprise-studio", "Studio Management", "business_outlined", "/enterprise-studio"),
      route("Engines", "knowledge", "Knowledge Engine", "psychology_outlined", "/knowledge"),
      route("Engines", "agents", "Agent Platform", "smart_toy_outlined", "/agents"),
      route("Engines", "studio-command-center", "Studio Command Center", "dashboard_customize",
            "/studio-command-center"),
      route("Engines", "creative-os", "Creative OS", "lightbulb_outline", "/creative-os"),
      route("Engines", "xr-studio", "XR Studio", "view_in_ar_outlined", "/xr-studio"),
      route("Engines", "metaverse", "Metaverse", "language", "/metaverse"),
      route("Project", "project-repair", "Project Repair", "build_outlined", "/project-repair"),
      route("Project", "project-export", "Export", "file_upload_outlined", "/project-export"),
      route("Project", "project-import", "Import", "file_download_outlined", "/project-import"),
      route("Project", "project-storage", "Storage", "storage_outlined", "/project-storage"),
      route("Project", "project-cache", "Cache", "cached", "/project-cache"),
      route("Project", "project-trash", "Trash", "delete_outline", "/project-trash"),
      route("Project", "project-lock", "Project Lock", "lock_outline", "/security/lock"),
  };
}

// Cuts a location at its first "?" or "#", whichever comes first. "/modules/cinema?tab=2#top" has
// the "?" at index 15, so the first 15 characters remain: "/modules/cinema". In "/render#a?b" the
// cut falls at the "#", index 7, which leaves "/render".
QString pathOf(const QString& location) {
  const qsizetype end = location.indexOf(QRegularExpression(QStringLiteral("[?#]")));
  // A negative index means that neither mark occurs, and the location is returned whole. A
  // location that begins with one of them gives an empty path, which matches no entry, since no
  // route in the catalogue is empty.
  return end < 0 ? location : location.left(end);
}

}  // namespace

// The list is made on the first call, and C++ guarantees that this happens once even when several
// threads arrive together. It is constant from then on, so references and pointers to its entries
// stay valid until the program shuts down.
const std::vector<ModuleCatalogEntry>& moduleCatalog() {
  static const std::vector<ModuleCatalogEntry> catalog = makeCatalog();
  return catalog;
}

// The result points into the shared catalogue, so the caller must not delete it and may keep it
// without copying.
const ModuleCatalogEntry* moduleCatalogEntryAt(const QString& location) {
  const QString path = pathOf(location);
  for (const ModuleCatalogEntry& entry : moduleCatalog()) {
    // The comparison is exact and case-sensitive: "/audio" finds its entry, while "/audio/" and
    // "/Audio" do not, and neither does a deeper path such as "/creatures/42". Locations are not
    // normalised before this, apart from the cut made by pathOf.
    if (entry.route == path) return &entry;
  }
  return nullptr;
}

// Gives the title by value, or nothing when the location belongs to no entry, so a caller can tell
// an unknown location from a title. "/security/lock" gives "Project Lock", but
// "/modules/project-lock" gives nothing, because entries made by route answer just to the location
// written in the table.
std::optional<QString> moduleCatalogTitle(const QString& location) {
  const ModuleCatalogEntry* entry = moduleCatalogEntryAt(location);
  if (entry == nullptr) return std::nullopt;
  return entry->title;
}

}  // namespace zelk
