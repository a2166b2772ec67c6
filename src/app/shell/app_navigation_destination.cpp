#include "app/shell/app_navigation_destination.h"

namespace zelk {

namespace {

AppNavigationDestination destination(AppNavigationId id, const char* key, const char* label, const char* icon,
                                     const char* route, bool requiresProject) {
  return {id, QString::fromUtf8(key), QString::fromUtf8(label), QString::fromUtf8(icon), QString::fromUtf8(route),
          requiresProject};
}

}  // namespace

const std::vector<AppNavigationDestination>& primaryNavigationDestinations() {
  using enum AppNavigationId;
  static const std::vector<AppNavigationDestination> list{
      destination(dashboard, "dashboard", "Dashboard", "dashboard_outlined", "/dashboard", false),
      destination(novels, "novels", "Projects", "library_books_outlined", "/projects", false),
      destination(characters, "characters", "Characters", "shell_people", "/workspace", true),
      destination(world, "world", "World", "public", "/workspace", true),
      destination(search, "search", "Search", "shell_search", "/assets", false),
      destination(backupExport, "backup-export", "Backup & Export", "file_upload_outlined", "/project-backups", true),
      destination(settings, "settings", "Settings", "shell_settings", "/settings", false),
  };
  return list;
}

const std::vector<AppNavigationDestination>& optionalNavigationDestinations() {
  using enum AppNavigationId;
  static const std::vector<AppNavigationDestination> list{
      destination(aiStudio, "ai", "AI Studio", "auto_awesome_outlined", "/ai-studio", false),
      destination(assets, "assets", "Assets", "shell_image", "/assets", false),
      destination(projectBible, "bible", "Project Bible", "library_books_outlined", "/bible", true),
      destination(moduleCoverage, "content-capabilities", "Module Coverage", "shell_list", "/content-capabilities",
                  false),
      destination(diagnostics, "resilience", "Diagnostics", "monitor_heart_outlined", "/project-diagnostics", true),
      destination(accountCloud, "account-cloud", "Account & Cloud", "shell_cloud", "/account/cloud-center", false),
      destination(modules, "modules", "All Modules", "shell_apps", "/modules", false),
      destination(support, "donate", "Support", "favorite_border", "/donation", false),
  };
  return list;
}

const std::vector<AppNavigationDestination>& mobileNavigationDestinations() {
  using enum AppNavigationId;
  static const std::vector<AppNavigationDestination> list{
      destination(dashboard, "dashboard", "Dashboard", "dashboard_outlined", "/dashboard", false),
      destination(novels, "novels", "Novels", "library_books_outlined", "/projects", false),
      destination(write, "write", "Write", "shell_edit", "/workspace", true),
      destination(characters, "characters", "Characters", "shell_people", "/workspace", true),
  };
  return list;
}

}  // namespace zelk
