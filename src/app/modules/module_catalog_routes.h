#pragma once
#include "app/router/app_route.h"

#include <functional>
#include <vector>

class QWidget;

namespace zelk {

class ProviderContainer;

// Builds a page's content inside the widget the shell gives it.
using ShellContentBuilder = std::function<QWidget*(QWidget* parent)>;
// Puts content into the desktop shell with its 32-high top bar and returns
// the shell.
using DesktopShellWrapper = std::function<QWidget*(ShellContentBuilder content)>;

// One route per catalogue module whose screen the catalogue builds, in
// catalogue order, at the module's location. Each builder gets `providers`
// (which must outlive the screens) and the router of its page.
std::vector<AppRoute> moduleCatalogRoutes(DesktopShellWrapper wrapInDesktopShell,
                                          ProviderContainer* providers = nullptr);
// "/modules": the module hub in the desktop shell; its tiles go through the
// router that built the page.
AppRoute moduleHubRoute(DesktopShellWrapper wrapInDesktopShell);

}  // namespace zelk
