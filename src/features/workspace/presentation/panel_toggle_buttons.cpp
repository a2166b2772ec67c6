/*
 * Builds a tool button whose icon follows the panel layout and whose popup changes that layout.
 * Control runs in a loop: an entry calls a LayoutController method, the layout provider's change
 * reaches refresh() through the watcher, and the icon is set anew. The rows take no part in that
 * loop; fillMenu() rebuilds them from the current layout each time the menu is about to show.
 */
#include "features/workspace/presentation/panel_toggle_buttons.h"

#include "core/state/provider_watcher.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"
#include "features/workspace/presentation/layout_menu_entry.h"
#include "features/workspace_contract/application/layout_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

namespace zelk {

namespace {

// One row of the menu as data, so that fillMenu() can build the rows in one loop. The action is a
// member pointer, applied to the controller that is looked up when the row is chosen.
struct Entry {
  const char* key;
  QString label;
  QString shortcut;
  bool checked;
  void (LayoutController::*action)();
};

}  // namespace

PanelToggleButtons::PanelToggleButtons(ProviderContainer& providers, QWidget* parent)
    : QToolButton(parent),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_menu(new QMenu(this)) {
  setObjectName(QStringLiteral("layout-view-menu"));
  setAutoRaise(true);
  setToolTip(QStringLiteral("View"));
  setIconSize(QSize(16, 16));
  m_menu->setObjectName(QStringLiteral("layout-view-menu-popup"));
  setMenu(m_menu);
  // One click opens the menu; the default mode would wait for the button to be held down.
  setPopupMode(QToolButton::InstantPopup);
  // Entries are made as the menu opens, from the layout of that moment.
  connect(m_menu, &QMenu::aboutToShow, this, [this] { fillMenu(); });
  // The row outlives the top bars it sits in, which are rebuilt on a theme
  // change; its icon follows by itself.
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] { refresh(); });
  m_watcher->refreshNow();
  // Filled once now as well, so that viewMenu() has its entries before the first opening.
  fillMenu();
}

void PanelToggleButtons::refresh() {
  const PanelLayout layout = m_watcher->watch(layoutProvider);
  const QString icon =
      layout.isFocusMode() ? QStringLiteral("layout_fullscreen") : QStringLiteral("layout_view_column");
  setIcon(ZelkIcons::icon(icon, ZelkThemeContext::palette().textSecondary, 16));
  setProperty("focusMode", layout.isFocusMode());
}

void PanelToggleButtons::fillMenu() {
  // Without this each opening would add a further set of rows below the old ones.
  m_menu->clear();
  const PanelLayout layout = m_watcher->container().read(layoutProvider);
  const bool focus = layout.isFocusMode();
  // A panel is checked while it is not collapsed, so leftCollapsed = true leaves Explorer without
  // a check. The focus row is never checked; its label changes instead.
  const Entry entries[] = {
      {"explorer", QStringLiteral("Explorer"), QStringLiteral("Ctrl+Alt+1"), !layout.leftCollapsed,
       &LayoutController::toggleLeft},
      {"inspector", QStringLiteral("Inspector"), QStringLiteral("Ctrl+Alt+3"), !layout.rightCollapsed,
       &LayoutController::toggleRight},
      {"focus", focus ? QStringLiteral("Show both panels") : QStringLiteral("Focus mode"), QStringLiteral("Ctrl+Alt+0"),
       false, &LayoutController::toggleFocusMode},
  };
  const ZelkPalette& palette = ZelkThemeContext::palette();
  ProviderContainer& providers = m_watcher->container();
  for (const Entry& entry : entries) {
    if (QLatin1String(entry.key) == QLatin1String("focus")) m_menu->addSeparator();
    const auto action = entry.action;
    LayoutMenuEntry* row = LayoutMenuEntry::add(
        m_menu, QStringLiteral("layout-view-") + QLatin1String(entry.key), entry.label, kEntryHeight,
        [&providers, action] { (providers.notifier(layoutProvider).get()->*action)(); });
    auto* check = new QLabel(row);
    check->setObjectName(QStringLiteral("layout-view-check"));
    // The width is kept even without a pixmap, so the labels line up whether or not a row is
    // checked.
    check->setFixedWidth(22);
    if (entry.checked) check->setPixmap(ZelkIcons::pixmap(ZelkIcons::kCheck, 16, palette.accent, devicePixelRatioF()));
    row->setProperty("checked", entry.checked);
    row->row()->addWidget(check);
    auto* label = new QLabel(entry.label, row);
    row->row()->addWidget(label, 1);
    row->row()->addSpacing(16);
    auto* shortcut = new QLabel(entry.shortcut, row);
    setTextRole(shortcut, ZelkTextRole::bodySmall);
    row->row()->addWidget(shortcut);
  }
}

}  // namespace zelk
