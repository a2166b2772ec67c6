#pragma once
#include "app/router/app_route.h"

#include <functional>
#include <vector>

namespace zelk {

class NavigationHistoryController;
class ProviderContainer;

// What the route table hands on to the screens it builds.
struct AppRouteContext {
  // The app's providers; must outlive every screen built. The project
  // routes need it.
  ProviderContainer* providers = nullptr;
  // Handed to the shells.
  std::function<void()> signOut;
  // The back button's source in the shells.
  NavigationHistoryController* history = nullptr;
  // The sign-in page's provider buttons.
  std::function<void()> signInWithGoogle;
  std::function<void()> signInWithGitHub;
};

// The route table, in the order it is matched (first match wins). Screens
// not built yet lead to a page that says so.
std::vector<AppRoute> appRoutes(const AppRouteContext& context = {});

// The location of the scene route: "/scene" with "id" and "title" encoded so
// that the route reads both back unchanged.
QString sceneLocation(const QString& id, const QString& title);

}  // namespace zelk
