#pragma once
// The frames a screen of a normal run sits in: the desktop shell on wide
// windows, the mobile shell on narrow ones.
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace zelk {

class AppRouter;
class NavigationHistoryController;
class ProviderContainer;

struct ShellFrameContext {
  // Without providers (route tables built for tests) a plain frame stands in.
  ProviderContainer* providers = nullptr;
  // When none is given, the router of the view the frame is shown in.
  AppRouter* router = nullptr;
  NavigationHistoryController* history = nullptr;
  std::function<void()> signOut;
};

// The desktop shell around `content` (the workspace when it is null), its
// top bar `topBarHeight` high.
QWidget* buildDesktopShell(const ShellFrameContext& context, QWidget* content, int topBarHeight);
// The mobile shell around `content` (the workspace centre when it is null).
QWidget* buildMobileShell(const ShellFrameContext& context, QWidget* content, std::optional<QString> projectId);

}  // namespace zelk
