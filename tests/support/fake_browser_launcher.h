#pragma once
#include "core/platform/browser_launcher.h"

#include <QList>

#include <functional>

namespace zelk::testing {

// Plays the browser: records each address opened and, when set, calls
// `onLaunch` with it (a test feeds the callback back from there).
class FakeBrowserLauncher final : public BrowserLauncher {
 public:
  QCoro::Task<bool> launch(QUrl url) override {
    launched.append(url);
    if (onLaunch) onLaunch(url);
    co_return opens;
  }

  QList<QUrl> launched;
  bool opens = true;
  std::function<void(const QUrl&)> onLaunch;
};

}  // namespace zelk::testing
