#pragma once
// The page of "/account/cloud-center": the account centre with the router's
// actions (tabs pushed as new pages, the sign-in link and client-id dialogs).
#include <QString>

class QWidget;

namespace zelk {

class AppRouter;
class ProviderContainer;
struct RouterState;

QWidget* buildAccountCloudCenter(ProviderContainer& providers, AppRouter& router, const RouterState& state);

// "/account/cloud-center?tab=<slug>".
QString accountCloudCenterLocation(const QString& tabSlug);

}  // namespace zelk
