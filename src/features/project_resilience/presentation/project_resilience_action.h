#pragma once
#include <QString>

#include <functional>

namespace zelk {

// One button of a resilience view. Without `onPressed` it is disabled.
struct ProjectResilienceAction {
  QString label;
  // An icon name of the design system's set.
  QString icon;
  std::function<void()> onPressed;
  bool destructive = false;
};

}  // namespace zelk
