/*
 * Builds a project's public page: a row of action buttons above a set of tabs with placeholder
 * text. A click looks up the release notifier through the base class's watcher and calls one
 * method on it, so the flags live in the shared release state and not in this screen. The button
 * labels are fixed and do not follow the flags.
 */
#include "features/release/presentation/public_project_page_screen.h"

#include "core/state/provider_watcher.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "features/release/application/release_controller.h"
#include "features/studio/presentation/module_screen_kit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zelk {

PublicProjectPageScreen::PublicProjectPageScreen(ProviderContainer& providers, QWidget* parent)
    : ReleaseScreen(providers, QStringLiteral("PublicProjectPageScreen"), parent) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 16, 16, 0);
  column->setSpacing(12);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  // The action is copied into the click handler, so it outlives this constructor, and the notifier
  // is looked up at each click. The object name comes from the label: "Follow" gives
  // "release-follow", so renaming a button also changes the name it is found by.
  const auto button = [this, buttons](const char* label, const char* variant, auto action) {
    auto* pressed = new QPushButton(QString::fromUtf8(label));
    pressed->setObjectName(QStringLiteral("release-") + QString::fromUtf8(label).toLower());
    setButtonVariant(pressed, QString::fromUtf8(variant));
    connect(pressed, &QPushButton::clicked, this, [this, action] { action(*watcher()->notifier(releaseProvider)); });
    // An equal stretch of 1 lets the buttons share the row's width.
    buttons->addWidget(pressed, 1);
  };
  button("Follow", "filled", [](ReleaseController& release) { release.toggleFollowing(); });
  button("Watch", "", [](ReleaseController& release) { release.toggleWatching(); });
  button("Play", "", [](ReleaseController& release) { release.startPublish(); });
  // Until this call the buttons have no parent; adding the row to the column hands them to the
  // body widget.
  column->addLayout(buttons);
  auto* tabs = new QTabWidget;
  tabs->setObjectName(QStringLiteral("release-tabs"));
  tabs->setDocumentMode(true);
  // In a narrow window the six tabs scroll instead of forcing the page wider.
  tabs->setUsesScrollButtons(true);
  for (const char* name : {"About", "Characters", "Gallery", "Episodes", "Game Updates", "Credits"}) {
    const QString tab = QString::fromUtf8(name);
    tabs->addTab(centredText(tab + QStringLiteral(" content"),
                             [](const ZelkPalette& palette) { return palette.textSecondary; }),
                 tab);
  }
  column->addWidget(tabs, 1);
  modulePage(QStringLiteral("DROMEK: RISE OF THE ZELK"), body, nullptr, this);
}

}  // namespace zelk
