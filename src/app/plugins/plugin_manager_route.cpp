/*
 * Maps "/plugins" to a page whose builder makes a fresh screen and a fresh plugin list on each
 * call.
 */
#include "app/plugins/plugin_manager_route.h"

#include "app/plugins/plugin_manager_screen.h"

namespace zelk {

AppRoute pluginManagerRoute() {
  return AppRoute::page(QStringLiteral("/plugins"), [](AppRouter&, const RouterState&) -> QWidget* {
    return new PluginManagerScreen(PluginManagerScreen::installedPlugins());
  });
}

}  // namespace zelk
