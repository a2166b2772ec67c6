#include "app/shell/app_shell_frames.h"

#include "app/kinds/kind_workspace_screens.h"
#include "app/router/app_router.h"
#include "app/router/app_routes.h"
#include "app/shell/shell_navigation.h"
#include "app/shell/zelk_desktop_shell.h"
#include "app/shell/zelk_mobile_shell.h"
#include "design_system/zelk_qt_style.h"
#include "features/workspace/presentation/workspace_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace zelk {

namespace {

QWidget* plainFrame(QWidget* content, int topBarHeight) {
  auto* frame = new QWidget;
  frame->setObjectName(QStringLiteral("app-shell-frame"));
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* bar = new QFrame(frame);
  bar->setObjectName(QStringLiteral("app-shell-top-bar"));
  bar->setFixedHeight(topBarHeight);
  setSurfaceRole(bar, QStringLiteral("appBar"));
  auto* barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(12, 0, 12, 0);
  auto* name = new QLabel(QStringLiteral("Zelk Talvenor Studio"), bar);
  setTextRole(name, ZelkTextRole::labelLarge);
  barLayout->addWidget(name);
  barLayout->addStretch();
  layout->addWidget(bar);

  if (content != nullptr) {
    content->setParent(frame);
    layout->addWidget(content, 1);
  } else {
    layout->addStretch(1);
  }
  return frame;
}

}  // namespace

QWidget* buildDesktopShell(const ShellFrameContext& context, QWidget* content, int topBarHeight) {
  if (context.providers == nullptr) return plainFrame(content, topBarHeight);
  ZelkDesktopShell::Setup setup;
  setup.providers = context.providers;
  setup.router = context.router;
  setup.history = context.history;
  setup.signOut = context.signOut;
  setup.topBarHeight = topBarHeight;
  setup.workspaceCentre = context.workspaceCentre;
  return new ZelkDesktopShell(std::move(setup), content);
}

QWidget* buildMobileShell(const ShellFrameContext& context, QWidget* content, std::optional<QString> projectId) {
  if (context.providers == nullptr) return plainFrame(content, ZelkMobileShell::kAppBarHeight);
  ZelkMobileShell::Setup setup;
  setup.providers = context.providers;
  setup.router = context.router;
  setup.signOut = context.signOut;
  setup.projectId = std::move(projectId);
  setup.workspaceCentre = context.workspaceCentre;
  return new ZelkMobileShell(std::move(setup), content);
}

QWidget* buildWorkspaceCentre(ProviderContainer& providers, AppRouter* router) {
  auto panel = std::make_shared<QPointer<QWidget>>();
  WorkspaceNavigation navigation;
  navigation.openScene = [panel, given = QPointer<AppRouter>(router)](const QString& sceneId, const QString& title) {
    AppRouter* target = given ? given.data() : routerAbove(*panel);
    if (target != nullptr) target->push(sceneLocation(sceneId, title));
  };
  auto* centre = new WorkspacePanel(providers, defaultWorkspaceScreens(std::move(navigation)));
  *panel = centre;
  return centre;
}

QWidget* takeFrameBody(QWidget* frame) {
  if (auto* desktop = qobject_cast<ZelkDesktopShell*>(frame)) return desktop->takeBody();
  if (auto* mobile = qobject_cast<ZelkMobileShell*>(frame)) return mobile->takeBody();
  return nullptr;
}

}  // namespace zelk
