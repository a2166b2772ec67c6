#pragma once
#include "app/router/app_route.h"

namespace zelk {

// "/plugins": the plugin manager over a newly made demo plugin, installed.
AppRoute pluginManagerRoute();

}  // namespace zelk
