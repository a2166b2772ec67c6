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
  // The workspace's centre pane an earlier frame of the same page showed:
  // the frame takes it over, with what is open and typed in it, instead of
  // building its own.
  QWidget* workspaceCentre = nullptr;
};

// The desktop shell around `content` (the workspace when it is null), its
// top bar `topBarHeight` high.
QWidget* buildDesktopShell(const ShellFrameContext& context, QWidget* content, int topBarHeight);
// The mobile shell around `content` (the workspace centre when it is null).
QWidget* buildMobileShell(const ShellFrameContext& context, QWidget* content, std::optional<QString> projectId);

// The workspace's centre pane of either frame. Its links go through `router`
// (else the router of the view it is shown in), whichever frame holds it.
QWidget* buildWorkspaceCentre(ProviderContainer& providers, AppRouter* router);

// Takes out of a frame built above what it shows inside (the routed screen
// or the workspace's centre pane), for the frame that replaces it; none for
// any other page.
QWidget* takeFrameBody(QWidget* frame);

}  // namespace zelk
