/*
 * Stacks an app bar, the body and a navigation bar, and lays two overlays over them on demand: the
 * explorer drawer and the More sheet. A tap in the navigation bar goes through selectDestination,
 * which opens the sheet or moves the highlight, then through goToDestination, which settles the
 * route and hands it to push. Sheet rows join that path at goToDestination, so they leave the
 * highlight alone. The overlays are children of the shell outside its layout, so their geometry is
 * set by hand on opening and again in resizeEvent. The icons of both bars are drawn by
 * updateSelection.
 */
#include "app/shell/zelk_mobile_shell.h"

#include "app/router/app_router.h"
#include "app/shell/app_shell_frames.h"
#include "app/shell/shell_navigation.h"
#include "core/state/provider_container.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_logo.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_theme_context.h"
#include "features/explorer/application/focus_explorer_asset.h"
#include "features/explorer/presentation/explorer_panel.h"
#include "project_store/persistence/project_session_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

// Used both as the icon size of the bar buttons and as the size updateSelection draws their icons
// at, so that the two agree.
constexpr int kBarIconSize = 22;
// Shared by the destination rows of the sheet and its Optional tools row, so that they read as one
// list.
constexpr int kRowHeight = 40;

// A dimmed layer over the shell; a press outside its panel closes it.
class Scrim final : public QWidget {
 public:
  // The scrim does not close itself: the shell passes a callback that runs closeOverlay on the
  // member holding this scrim, so the member is cleared together with the widget.
  Scrim(QWidget* parent, std::function<void()> dismiss) : QWidget(parent), m_dismiss(std::move(dismiss)) {}
  // Set by the opener after construction. While it is null, a press anywhere counts as outside.
  QWidget* panel = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 110));
  }
  // A press that the panel's children do not accept travels up to the scrim, so its position has
  // to be tested; otherwise a tap on an empty spot of the panel would close it.
  void mousePressEvent(QMouseEvent* event) override {
    if (panel != nullptr && panel->geometry().contains(event->position().toPoint())) return;
    // Later: the dismissal deletes this widget.
    QTimer::singleShot(0, this, m_dismiss);
  }

 private:
  std::function<void()> m_dismiss;
};

// Leaves the click unconnected; addRow in showMoreActions wires it.
QToolButton* sheetRow(const AppNavigationDestination& destination, QWidget* parent) {
  auto* row = new QToolButton(parent);
  row->setObjectName(QStringLiteral("mobile-more-") + destination.key);
  row->setAutoRaise(true);
  row->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  row->setIcon(ZelkIcons::icon(destination.icon, ZelkThemeContext::palette().textSecondary, 20));
  row->setIconSize(QSize(20, 20));
  row->setText(QStringLiteral("  ") + asWrittenOnButton(destination.label));
  row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  row->setFixedHeight(kRowHeight);
  row->setStyleSheet(QStringLiteral("QToolButton { text-align: left; padding-left: 12px; }"));
  return row;
}

}  // namespace

// The body is the first of these that exists: the routed child, the centre pane taken over, a
// newly built centre, an empty widget. The app bar has to be built before the navigation bar,
// because buildNavigationBar ends with updateSelection, which also draws the icons of the app
// bar's buttons.
ZelkMobileShell::ZelkMobileShell(Setup setup, QWidget* child, QWidget* parent)
    : QWidget(parent), m_setup(std::move(setup)) {
  setObjectName(QStringLiteral("mobile-shell"));
  // Without this attribute a plain QWidget subclass does not paint a background that comes from a
  // style sheet.
  setAttribute(Qt::WA_StyledBackground);
  setSurfaceRole(this, QStringLiteral("canvas"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(buildAppBar());
  QWidget* body = child;
  if (body == nullptr && m_setup.workspaceCentre != nullptr) body = m_setup.workspaceCentre;
  // Cleared once read, so that m_setup keeps no second pointer to a widget that takeBody may later
  // hand to another frame.
  m_setup.workspaceCentre = nullptr;
  if (body == nullptr && m_setup.providers != nullptr) body = buildWorkspaceCentre(*m_setup.providers, m_setup.router);
  if (body == nullptr) body = new QWidget;
  m_body = body;
  body->setParent(this);
  layout->addWidget(body, 1);
  layout->addWidget(buildNavigationBar());
  // The icons are drawn in a fixed ink, so a new palette reaches them only by drawing them again.
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] { updateSelection(); });
}

// The menu and account buttons get an icon name as a property but no icon yet; m_barButtons passes
// them on to updateSelection, which draws it.
QWidget* ZelkMobileShell::buildAppBar() {
  auto* bar = new QFrame(this);
  bar->setObjectName(QStringLiteral("mobile-shell-app-bar"));
  bar->setFixedHeight(kAppBarHeight);
  setSurfaceRole(bar, QStringLiteral("appBar"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(4, 0, 8, 0);
  row->setSpacing(0);
  auto* menu = new QToolButton(bar);
  menu->setObjectName(QStringLiteral("mobile-shell-drawer-button"));
  menu->setAutoRaise(true);
  menu->setProperty("iconName", QStringLiteral("shell_menu"));
  menu->setIconSize(QSize(kBarIconSize, kBarIconSize));
  menu->setToolTip(QStringLiteral("Open navigation menu"));
  connect(menu, &QToolButton::clicked, this, [this] { openDrawer(); });
  row->addWidget(menu);
  row->addSpacing(12);
  // On the narrowest screens the name is cut rather than the bar widened.
  auto* logo = new ZelkLogo(false, std::nullopt, bar);
  logo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(logo, 1, Qt::AlignVCenter);

  auto* account = new QToolButton(bar);
  account->setObjectName(QStringLiteral("mobile-shell-account"));
  account->setAutoRaise(true);
  account->setProperty("iconName", QStringLiteral("shell_person"));
  account->setIconSize(QSize(kBarIconSize, kBarIconSize));
  account->setToolTip(QStringLiteral("Account menu"));
  account->setPopupMode(QToolButton::InstantPopup);
  account->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
  auto* items = new QMenu(account);
  items->setObjectName(QStringLiteral("mobile-shell-account-menu"));
  // Qt reads a lone & in an action's text as the mark of a mnemonic, so a label that holds one
  // goes through asWrittenOnButton.
  QAction* cloud = items->addAction(asWrittenOnButton(QStringLiteral("Account & Cloud")));
  cloud->setData(QStringLiteral("account"));
  connect(cloud, &QAction::triggered, this, [this] { push(QStringLiteral("/account/cloud-center")); });
  items->addSeparator();
  QAction* logOut = items->addAction(QStringLiteral("Log out"));
  logOut->setData(QStringLiteral("logout"));
  connect(logOut, &QAction::triggered, this, [this] {
    // Calling an empty std::function throws, so without a signOut the item does nothing.
    if (m_setup.signOut) m_setup.signOut();
  });
  account->setMenu(items);
  row->addWidget(account);
  m_barButtons = {menu, account};
  return bar;
}

// An entry's place in m_entries is the index it passes to selectDestination, and More comes last.
// It lands on kMoreIndex (4) as long as mobileNavigationDestinations gives four places, at 0 to 3;
// a change in that count needs kMoreIndex changed with it.
QWidget* ZelkMobileShell::buildNavigationBar() {
  auto* bar = new QFrame(this);
  bar->setObjectName(QStringLiteral("mobile-shell-navigation"));
  bar->setFixedHeight(kNavigationBarHeight);
  setSurfaceRole(bar, QStringLiteral("panel"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(4, 4, 4, 4);
  row->setSpacing(0);
  std::vector<std::pair<QString, QString>> entries;
  for (const AppNavigationDestination& destination : mobileNavigationDestinations()) {
    entries.emplace_back(destination.key, destination.label);
  }
  entries.emplace_back(QStringLiteral("more"), QStringLiteral("More"));
  // Runs parallel to entries, with the same destinations in the same order and then More, since
  // the loop below reads both with one index.
  std::vector<QString> icons;
  for (const AppNavigationDestination& destination : mobileNavigationDestinations()) icons.push_back(destination.icon);
  icons.push_back(QStringLiteral("shell_more_horiz"));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto* entry = new QToolButton(bar);
    entry->setObjectName(QStringLiteral("mobile-nav-") + entries[i].first);
    entry->setAutoRaise(true);
    entry->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    entry->setIconSize(QSize(kBarIconSize, kBarIconSize));
    entry->setText(entries[i].second);
    entry->setProperty("iconName", icons[i]);
    // Ignoring the width hint gives the entries equal shares of the bar, however long their labels
    // are.
    entry->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    const int index = static_cast<int>(i);
    connect(entry, &QToolButton::clicked, this, [this, index] { selectDestination(index); });
    row->addWidget(entry);
    m_entries.push_back(entry);
  }
  updateSelection();
  return bar;
}

// Works from m_selected and the current palette alone, so it serves the first drawing, a new
// selection and a theme change alike. The icon name is read back from the iconName property, which
// a button must have before it joins either list.
void ZelkMobileShell::updateSelection() {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  for (QToolButton* button : m_barButtons) {
    button->setIcon(ZelkIcons::icon(button->property("iconName").toString(), palette.textPrimary, kBarIconSize));
  }
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    QToolButton* entry = m_entries[i];
    const bool selected = static_cast<int>(i) == m_selected;
    const QColor ink = selected ? accentText(palette) : palette.textSecondary;
    entry->setIcon(ZelkIcons::icon(entry->property("iconName").toString(), ink, kBarIconSize));
    entry->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-weight: %2; font-size: 12px; padding: 2px 0; }")
                             .arg(ink.name(),
                                  selected ? QStringLiteral("600") : QStringLiteral("400")));
    entry->setProperty("selected", selected);
  }
}

// More opens the sheet without touching m_selected, so the highlighted place stays as it was.
// Other indexes are checked against the destination list, and one outside it, such as -1, is
// ignored. The highlight moves before the navigation, which may bring in another frame.
void ZelkMobileShell::selectDestination(int index) {
  if (index == kMoreIndex) {
    showMoreActions();
    return;
  }
  const auto& destinations = mobileNavigationDestinations();
  if (index < 0 || index >= static_cast<int>(destinations.size())) return;
  m_selected = index;
  updateSelection();
  goToDestination(destinations[static_cast<std::size_t>(index)]);
}

// A destination that needs a project gives way to the project list when neither the route that
// built the shell nor currentProjectIdProvider names one. With the route's project p7, write leads
// to /studio/p7; without a project from the route it uses the destination's own route.
void ZelkMobileShell::goToDestination(const AppNavigationDestination& destination) {
  ProviderContainer& providers = *m_setup.providers;
  if (destination.requiresProject && !m_setup.projectId && !providers.read(currentProjectIdProvider)) {
    push(QStringLiteral("/projects"));
    return;
  }
  // The explorer's focus is set before the push, so that it is in place when the new screen comes
  // up.
  if (destination.id == AppNavigationId::characters) focusExplorerAsset(providers, AssetType::character);
  if (destination.id == AppNavigationId::world) focusExplorerAsset(providers, AssetType::environment);
  QString location = destination.route;
  if (destination.id == AppNavigationId::write && m_setup.projectId) {
    location = QStringLiteral("/studio/") + *m_setup.projectId;
  }
  push(location);
}

// The router is looked up at each use, because the view the shell is shown in need not be settled
// while it is being built. When none is found the request is dropped.
void ZelkMobileShell::push(const QString& location) {
  AppRouter* router = m_setup.router != nullptr ? m_setup.router : routerAbove(this);
  if (router != nullptr) router->push(location);
}

// Takes the body out of the layout without reparenting it: it stays a child of this shell and is
// deleted with it unless the caller gives it a new parent first. A second call returns null, and
// so does a call after the body was deleted elsewhere, since the QPointer clears itself.
QWidget* ZelkMobileShell::takeBody() {
  QWidget* body = m_body;
  m_body = nullptr;
  if (body != nullptr) {
    layout()->removeWidget(body);
  }
  return body;
}

// Takes the member by reference so that it can null it. The overlay vanishes at once but is
// deleted from the event loop, because the call may come from the click of a button inside it.
// Null is accepted, so the openers need not check first.
void ZelkMobileShell::closeOverlay(QWidget*& overlay) {
  if (overlay == nullptr) return;
  overlay->hide();
  overlay->deleteLater();
  overlay = nullptr;
}

// A drawer still open is closed first, so m_drawer tracks one at a time. The explorer is built
// anew on each opening; without providers a blank frame takes its place.
void ZelkMobileShell::openDrawer() {
  closeOverlay(m_drawer);
  auto* scrim = new Scrim(this, [this] { closeOverlay(m_drawer); });
  scrim->setObjectName(QStringLiteral("mobile-shell-drawer"));
  scrim->setGeometry(rect());
  QWidget* explorer = nullptr;
  if (m_setup.providers != nullptr) {
    explorer = new ExplorerPanel(*m_setup.providers, scrim);
  } else {
    explorer = new QFrame(scrim);
  }
  // On a window 280 wide the drawer is 280 rather than 304, so it does not run past the edge.
  explorer->setGeometry(0, 0, std::min(kDrawerWidth, width()), height());
  scrim->panel = explorer;
  m_drawer = scrim;
  scrim->show();
  scrim->raise();
}

// Builds the sheet from scratch each time: the later primary destinations, the first optional one,
// a divider, then a folded group with the remaining optional ones. The scroll area keeps the rows
// reachable when they are taller than the sheet.
void ZelkMobileShell::showMoreActions() {
  closeOverlay(m_sheet);
  auto* scrim = new Scrim(this, [this] { closeOverlay(m_sheet); });
  scrim->setObjectName(QStringLiteral("mobile-more-sheet"));
  scrim->setGeometry(rect());
  auto* panel = new QFrame(scrim);
  panel->setObjectName(QStringLiteral("mobile-more-sheet-panel"));
  setSurfaceRole(panel, QStringLiteral("panel"));
  scrim->panel = panel;
  auto* outer = new QVBoxLayout(panel);
  outer->setContentsMargins(0, 12, 0, 0);
  auto* scroll = new QScrollArea(panel);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(8, 0, 8, 0);
  column->setSpacing(0);

  auto* heading = new QLabel(QStringLiteral("Navigate"), content);
  heading->setObjectName(QStringLiteral("mobile-more-heading"));
  heading->setContentsMargins(12, 4, 12, 8);
  setTextRole(heading, ZelkTextRole::titleMedium);
  column->addWidget(heading);

  QPointer<ZelkMobileShell> self(this);
  const auto addRow = [this, self](const AppNavigationDestination& destination, QWidget* parent, QVBoxLayout* into) {
    QToolButton* row = sheetRow(destination, parent);
    // The clicked row sits inside the sheet, but closeOverlay puts off the deletion, so this
    // handler and its copy of destination stay valid for the navigation that follows.
    connect(row, &QToolButton::clicked, this, [self, destination] {
      if (!self) return;
      // The sheet closes before the navigation.
      self->closeOverlay(self->m_sheet);
      self->goToDestination(destination);
    });
    into->addWidget(row);
  };
  const auto& primary = primaryNavigationDestinations();
  // The first three primary destinations get no row here.
  for (std::size_t i = 3; i < primary.size(); ++i) addRow(primary[i], content, column);
  const auto& optional = optionalNavigationDestinations();
  // The optional list must hold at least one entry, as front() on an empty one is undefined. The
  // loop for the group starts at 1 so that this entry is not shown twice.
  addRow(optional.front(), content, column);

  auto* divider = new QFrame(content);
  divider->setObjectName(QStringLiteral("mobile-more-divider"));
  divider->setFixedHeight(1);
  divider->setAutoFillBackground(true);
  QPalette dividerPalette = divider->palette();
  dividerPalette.setColor(QPalette::Window, ZelkThemeContext::palette().divider);
  divider->setPalette(dividerPalette);
  column->addWidget(divider);

  auto* group = new QToolButton(content);
  group->setObjectName(QStringLiteral("mobile-more-optional-tools"));
  group->setAutoRaise(true);
  group->setCheckable(true);
  group->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  group->setIcon(ZelkIcons::icon(QStringLiteral("extension_outlined"), ZelkThemeContext::palette().textSecondary, 20));
  group->setIconSize(QSize(20, 20));
  group->setText(QStringLiteral("  Optional tools"));
  group->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  group->setFixedHeight(kRowHeight);
  group->setStyleSheet(QStringLiteral("QToolButton { text-align: left; padding-left: 12px; }"));
  column->addWidget(group);
  auto* tools = new QWidget(content);
  tools->setObjectName(QStringLiteral("mobile-more-optional-tools-items"));
  auto* toolsColumn = new QVBoxLayout(tools);
  toolsColumn->setContentsMargins(16, 0, 0, 0);
  toolsColumn->setSpacing(0);
  for (std::size_t i = 1; i < optional.size(); ++i) addRow(optional[i], tools, toolsColumn);
  // Hidden to match the unchecked group button; from then on its toggled signal drives the
  // visibility.
  tools->setVisible(false);
  connect(group, &QToolButton::toggled, tools, &QWidget::setVisible);
  column->addWidget(tools);
  column->addSpacing(12);
  column->addStretch(1);
  scroll->setWidget(content);
  outer->addWidget(scroll);

  // Three fifths of the height, but at least 420 and at most the whole shell: 800 gives 480, 640
  // gives 420 instead of 384, and 400 gives 400.
  const int sheetHeight = std::min(height(), std::max(height() * 3 / 5, 420));
  panel->setGeometry(0, height() - sheetHeight, width(), sheetHeight);
  m_sheet = scrim;
  scrim->show();
  scrim->raise();
}

void ZelkMobileShell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  for (QWidget* layer : {m_sheet, m_drawer}) {
    if (layer != nullptr) layer->setGeometry(rect());
  }
  if (m_drawer != nullptr) {
    // The cast holds because openDrawer and showMoreActions put nothing but a Scrim into these
    // members.
    if (auto* scrim = static_cast<Scrim*>(m_drawer); scrim->panel != nullptr) {
      scrim->panel->setGeometry(0, 0, std::min(kDrawerWidth, width()), height());
    }
  }
  if (m_sheet != nullptr) {
    if (auto* scrim = static_cast<Scrim*>(m_sheet); scrim->panel != nullptr) {
      // Has to match the formula in showMoreActions, or an open sheet would change its proportions
      // on the first resize.
      const int sheetHeight = std::min(height(), std::max(height() * 3 / 5, 420));
      scrim->panel->setGeometry(0, height() - sheetHeight, width(), sheetHeight);
    }
  }
}

}  // namespace zelk
