#include "app/shell/app_shell_frames.h"

#include "design_system/zelk_qt_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace zelk {

namespace {

constexpr int kMobileTopBarHeight = 52;

QWidget* frameWithTopBar(QWidget* content, int topBarHeight) {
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

QWidget* buildDesktopShell(QWidget* content, std::function<void()>, int topBarHeight) {
  return frameWithTopBar(content, topBarHeight);
}

QWidget* buildMobileShell(QWidget* content, std::function<void()>, std::optional<QString>) {
  return frameWithTopBar(content, kMobileTopBarHeight);
}

}  // namespace zelk
