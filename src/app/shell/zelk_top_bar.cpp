/*
 * Builds the whole bar in the constructor from one set of inputs: logo, back button, a scrolling
 * strip with the project chip and destinations, and a cluster of state, actions and menus on the
 * right. Later changes to those inputs do not reach a bar already built, so its owner makes a new
 * one. What does adapt in place is the width: resizeEvent picks the logo form and shows or hides
 * the build label. Destinations and most menu items end in chooseKey, which passes a key to the
 * navigate callback, while undo, redo, save, search and back call their own callbacks.
 */
#include "app/shell/zelk_top_bar.h"

#include "app/shell/app_navigation_destination.h"
#include "app/shell/support_dialog.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_logo.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_theme_context.h"
#include "shared/build_identity.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>

namespace zelk {

namespace {

constexpr int kTopBarIconSize = 18;
// chipStyle halves this for the corner radius, so the chip's ends stay round if the height
// changes.
constexpr int kChipHeight = 28;
// In pixels, for the name alone; the arrow is added after the cut.
constexpr int kProjectNameMaxWidth = 160;

QColor iconColour() { return ZelkThemeContext::palette().textSecondary; }

// A default argument is evaluated at each call, so an icon made without a colour takes the palette
// current at that moment.
QIcon shellIcon(const QString& name, const QColor& colour = iconColour()) {
  return ZelkIcons::icon(name, colour, kTopBarIconSize);
}

// The theme shows the drop-down arrow only on tool buttons with this
// property; icon buttons whose icon already says "more" go without.
constexpr const char* kMenuArrow = "zelkMenuArrow";

// The account avatar: the person mark on a tinted disc, drawn into the icon
// so that the button keeps the menu arrow of the other menus beside it.
QIcon avatarIcon(int size) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  constexpr qreal kRatio = 2.0;
  // For size 26 the pixmap holds 52 by 52 pixels. With the device pixel ratio set to 2, the
  // painter below still works in logical units from 0 to 26.
  QPixmap pixmap(QSize(size, size) * kRatio);
  pixmap.setDevicePixelRatio(kRatio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(withAlpha(palette.accent, 0.16));
  painter.drawEllipse(QRectF(0, 0, size, size));
  constexpr int kMark = 16;
  // Centres the mark: at size 26 it leaves 5 on each side of the 16.
  const qreal inset = (size - kMark) / 2.0;
  painter.drawPixmap(QPointF(inset, inset),
                     ZelkIcons::pixmap(QStringLiteral("shell_person"), kMark, palette.accent, kRatio));
  return QIcon(pixmap);
}

// The object name in the selector keeps the rule off other tool buttons, so the chip needs its
// name set before this is applied. The radius is half of 28, that is 14.
QString chipStyle(const QString& objectName) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  return QStringLiteral("QToolButton#%1 { border: 1px solid %2; border-radius: %3px; padding: 0 8px; "
                        "color: %4; background: transparent; }"
                        "QToolButton#%1:hover { background: %5; }")
      .arg(objectName, palette.border.name(), QString::number(kChipHeight / 2), palette.textPrimary.name(),
           palette.surfaceHigh.name());
}

}  // namespace

// The order of the addWidget calls is the order on screen from left to right. Parts whose input is
// missing are left out, except undo and redo, which stay in place disabled so that the cluster
// does not shift as the history changes.
ZelkTopBar::ZelkTopBar(ZelkTopBarInputs inputs, QWidget* parent) : QFrame(parent), m_inputs(std::move(inputs)) {
  setObjectName(QStringLiteral("top-bar"));
  setFixedHeight(m_inputs.height);
  setSurfaceRole(this, QStringLiteral("appBar"));
  auto* row = new QHBoxLayout(this);
  // The bottom margin of 1 keeps the row clear of the line paintEvent draws there.
  row->setContentsMargins(kLeftInset, 0, kRightInset, 1);
  row->setSpacing(0);

  // 1. Logo: both forms live in one box, the width picks one.
  m_logoBox = new QWidget(this);
  m_logoBox->setObjectName(QStringLiteral("top-bar-logo"));
  auto* logos = new QStackedLayout(m_logoBox);
  m_fullLogoView = new ZelkLogo(false, std::nullopt, m_logoBox);
  m_markLogoView = new ZelkLogo(true, std::nullopt, m_logoBox);
  logos->addWidget(m_fullLogoView);
  logos->addWidget(m_markLogoView);
  row->addWidget(m_logoBox, 0, Qt::AlignVCenter);
  row->addSpacing(8);
  // Needs both logo views in place. The width is not final yet, and resizeEvent repeats the choice
  // when it is.
  updateLogo();

  // 2. Back.
  if (m_inputs.back) {
    row->addSpacing(4);
    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("top-bar-back-divider"));
    divider->setFixedSize(1, 18);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, ZelkThemeContext::palette().divider);
    divider->setPalette(dividerPalette);
    row->addWidget(divider, 0, Qt::AlignVCenter);
    row->addSpacing(4);
    // With the label Novels the tooltip reads "Back to Novels".
    const QString tooltip = m_inputs.backLabel ? QStringLiteral("Back to ") + *m_inputs.backLabel
                                               : QStringLiteral("Back");
    row->addWidget(iconButton(QStringLiteral("top-bar-back"), QStringLiteral("shell_arrow_back"), tooltip,
                              m_inputs.back));
    row->addSpacing(4);
  }

  // 3. The middle strip scrolls when it is wider than the room left.
  auto* strip = new QScrollArea(this);
  strip->setObjectName(QStringLiteral("top-bar-strip"));
  strip->setFrameShape(QFrame::NoFrame);
  strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The content grows with the strip when there is room, which lets the stretch at its end push
  // the entries to the left. When there is not, it keeps its minimum width and scrolls.
  strip->setWidgetResizable(true);
  // The viewport and the content leave their background unfilled, so that the bar's own surface
  // shows through.
  strip->viewport()->setAutoFillBackground(false);
  auto* stripContent = new QWidget;
  stripContent->setAutoFillBackground(false);
  auto* stripRow = new QHBoxLayout(stripContent);
  stripRow->setContentsMargins(0, 0, 0, 0);
  stripRow->setSpacing(2);
  if (m_inputs.project) {
    addProjectChip(stripRow);
    stripRow->addSpacing(4);
  }
  for (const AppNavigationDestination& destination : primaryNavigationDestinations()) {
    using enum AppNavigationId;
    // The entries are picked out of the shared list rather than listed here, so their order, icons
    // and labels follow primaryNavigationDestinations.
    if (destination.id != dashboard && destination.id != novels && destination.id != search) continue;
    auto* button = menuButton(QStringLiteral("top-bar-destination-") + destination.key, destination.icon,
                              destination.label, destination.label);
    const QString key = destination.key;
    connect(button, &QToolButton::clicked, this, [this, key] { chooseKey(key); });
    stripRow->addWidget(button);
  }
  stripRow->addStretch(1);
  strip->setWidget(stripContent);
  row->addWidget(strip, 1);
  row->addSpacing(8);
  m_strip = strip;

  // 5. The right-hand cluster.
  auto* build = new QLabel(BuildIdentity::shortLabel(), this);
  build->setObjectName(QStringLiteral("top-bar-build"));
  build->setToolTip(BuildIdentity::diagnosticLabel());
  setTextRole(build, ZelkTextRole::labelSmall);
  row->addWidget(build, 0, Qt::AlignVCenter);
  // Kept for updateBuildLabel, which hides the label when the strip runs short of room.
  m_build = build;
  row->addSpacing(8);
  if (m_inputs.mutationState) addSaveChip(row);
  // An empty function stands for "nothing to undo": iconButton disables a button that gets one.
  // Redo works the same way.
  QToolButton* undo = iconButton(QStringLiteral("top-bar-undo"), QStringLiteral("shell_undo"), QStringLiteral("Undo"),
                                 m_inputs.canUndo ? m_inputs.undo : std::function<void()>());
  row->addWidget(undo);
  QToolButton* redo = iconButton(QStringLiteral("top-bar-redo"), QStringLiteral("shell_redo"), QStringLiteral("Redo"),
                                 m_inputs.canRedo ? m_inputs.redo : std::function<void()>());
  row->addWidget(redo);
  if (m_inputs.search) {
    row->addWidget(iconButton(QStringLiteral("top-bar-search"), QStringLiteral("shell_search"),
                              QStringLiteral("Search across the project"), m_inputs.search));
  }
  if (m_inputs.layoutActions != nullptr) {
    // This widget comes ready made from outside. Once it is a child of the bar it is deleted with
    // the bar, so an owner that wants to use it again in the next bar has to move it out first.
    m_inputs.layoutActions->setParent(this);
    row->addWidget(m_inputs.layoutActions, 0, Qt::AlignVCenter);
  }
  addAiStudioMenu(row);
  addOptionalToolsMenu(row);
  addAccountMenu(row);
}

// The callback decides the state as well: an empty one gives a disabled button with no connection,
// so nothing can call an empty std::function.
QToolButton* ZelkTopBar::iconButton(const QString& objectName, const QString& icon, const QString& tooltip,
                                    std::function<void()> onPressed) {
  auto* button = new QToolButton(this);
  button->setObjectName(objectName);
  button->setAutoRaise(true);
  button->setIcon(shellIcon(icon));
  button->setIconSize(QSize(kTopBarIconSize, kTopBarIconSize));
  button->setToolTip(tooltip);
  button->setEnabled(static_cast<bool>(onPressed));
  if (onPressed) connect(button, &QToolButton::clicked, this, [onPressed = std::move(onPressed)] { onPressed(); });
  return button;
}

// Makes the face only. The caller either connects the click, as the destinations do, or gives it a
// menu through addMenu, as AI Studio does.
QToolButton* ZelkTopBar::menuButton(const QString& objectName, const QString& icon, const QString& label,
                                    const QString& tooltip) {
  auto* button = new QToolButton(this);
  button->setObjectName(objectName);
  button->setAutoRaise(true);
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setIcon(shellIcon(icon));
  button->setIconSize(QSize(16, 16));
  button->setText(label);
  button->setToolTip(tooltip);
  return button;
}

// The button needs its object name first, since the menu's is derived from it: top-bar-project
// gives top-bar-project-menu. setMenu does not take ownership, so it is the button as parent that
// deletes the menu.
QMenu* ZelkTopBar::addMenu(QToolButton* button) {
  auto* menu = new QMenu(button);
  menu->setObjectName(button->objectName() + QStringLiteral("-menu"));
  button->setMenu(menu);
  button->setPopupMode(QToolButton::InstantPopup);
  return menu;
}

// Reads m_inputs.project without a check, so it may be called only when a project is set, as the
// constructor does.
void ZelkTopBar::addProjectChip(QBoxLayout* row) {
  auto* chip = new QToolButton(this);
  chip->setObjectName(QStringLiteral("top-bar-project"));
  chip->setFixedHeight(kChipHeight);
  chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  chip->setIcon(shellIcon(QStringLiteral("library_books_outlined")));
  chip->setIconSize(QSize(16, 16));
  QFont bold = chip->font();
  bold.setBold(true);
  chip->setFont(bold);
  // Measured in the bold font the chip is drawn with; the regular one would give too narrow a
  // width. The arrow is added after the cut, so a long name cannot push it out.
  chip->setText(QFontMetrics(bold).elidedText(m_inputs.project->projectName, Qt::ElideRight, kProjectNameMaxWidth) +
                QStringLiteral(" ▾"));
  chip->setToolTip(QStringLiteral("Project context"));
  chip->setStyleSheet(chipStyle(chip->objectName()));
  QMenu* menu = addMenu(chip);
  // The text already ends in an arrow, so the indicator Qt adds to a button with a menu is taken
  // away.
  chip->setStyleSheet(chipStyle(chip->objectName()) +
                      QStringLiteral("QToolButton#top-bar-project::menu-indicator { image: none; width: 0; }"));
  for (const auto& [label, key] : {std::pair{"Backup & Export", "backup-export"}, std::pair{"Task Center", "tasks"}}) {
    QAction* action = menu->addAction(asWrittenOnButton(QString::fromUtf8(label)));
    // A QString of its own for the handler, which runs long after the loop has ended.
    const QString chosen = QString::fromUtf8(key);
    connect(action, &QAction::triggered, this, [this, chosen] { chooseKey(chosen); });
  }
  row->addWidget(chip, 0, Qt::AlignVCenter);
}

// Needs m_inputs.mutationState, which the constructor checks. The state is read once, here, so the
// chip shows how things stood when the bar was built.
void ZelkTopBar::addSaveChip(QBoxLayout* row) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  // Either source is enough: with no unsaved changes in the mutation state but unsavedEdits set,
  // the chip still shows the warning dot and kUnsaved.
  const bool unsaved = m_inputs.mutationState->hasUnsavedChanges() || m_inputs.unsavedEdits;
  auto* chip = new QToolButton(this);
  chip->setObjectName(QStringLiteral("top-bar-save-state"));
  chip->setAutoRaise(true);
  chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  chip->setIconSize(QSize(14, 14));
  chip->setIcon(unsaved ? shellIcon(QStringLiteral("shell_dot"), palette.warning)
                        : shellIcon(QStringLiteral("shell_check_circle"), palette.success));
  chip->setText(unsaved ? kUnsaved : kSaved);
  setTextRole(chip, ZelkTextRole::labelMedium);
  // Without a save callback the chip is a plain indicator and a click has no effect.
  if (m_inputs.save) connect(chip, &QToolButton::clicked, this, [save = m_inputs.save] { save(); });
  row->addWidget(chip, 0, Qt::AlignVCenter);
  row->addSpacing(4);
}

void ZelkTopBar::addAiStudioMenu(QBoxLayout* row) {
  QToolButton* face = menuButton(QStringLiteral("top-bar-ai-studio"), QStringLiteral("auto_awesome_outlined"),
                                 QStringLiteral("AI Studio"), QStringLiteral("AI Studio"));
  QMenu* menu = addMenu(face);
  face->setProperty(kMenuArrow, true);
  // The key is stored as the action's data, where it can identify the item, while the handler uses
  // its own captured copy.
  const auto item = [this, menu](const QString& label, const QString& key) {
    QAction* action = menu->addAction(asWrittenOnButton(label));
    action->setData(key);
    connect(action, &QAction::triggered, this, [this, key] { chooseKey(key); });
  };
  item(QStringLiteral("Open AI Studio"), QStringLiteral("ai"));
  menu->addSeparator();
  item(QStringLiteral("Image Generator"), QStringLiteral("ai-image-generator"));
  item(QStringLiteral("Video Generator"), QStringLiteral("ai-video-generator"));
  row->addWidget(face, 0, Qt::AlignVCenter);
}

// The items follow optionalNavigationDestinations, so a destination added there appears here
// without a change to this method.
void ZelkTopBar::addOptionalToolsMenu(QBoxLayout* row) {
  auto* button = new QToolButton(this);
  button->setObjectName(QStringLiteral("top-bar-optional-tools"));
  button->setAutoRaise(true);
  button->setIcon(shellIcon(QStringLiteral("extension_outlined")));
  button->setIconSize(QSize(kTopBarIconSize, kTopBarIconSize));
  button->setToolTip(QStringLiteral("Optional tools"));
  QMenu* menu = addMenu(button);
  button->setProperty(kMenuArrow, true);
  QAction* header = menu->addAction(QStringLiteral("Optional tools"));
  // A disabled action serves as the menu's title: it is shown but cannot be chosen.
  header->setEnabled(false);
  for (const AppNavigationDestination& destination : optionalNavigationDestinations()) {
    QAction* action = menu->addAction(shellIcon(destination.icon), asWrittenOnButton(destination.label));
    action->setData(destination.key);
    const QString key = destination.key;
    connect(action, &QAction::triggered, this, [this, key] {
      // This key opens a dialog over the bar and does not go through navigate; the other keys do.
      if (key == QStringLiteral("donate")) {
        showSupportDialog(this);
      } else {
        chooseKey(key);
      }
    });
  }
  row->addWidget(button, 0, Qt::AlignVCenter);
}

// Shows a drawn avatar in place of a plain icon, so the button is sized to it: height 26 and a
// corner radius of 13, half of that, to follow the disc.
void ZelkTopBar::addAccountMenu(QBoxLayout* row) {
  auto* button = new QToolButton(this);
  button->setObjectName(QStringLiteral("top-bar-account"));
  button->setAutoRaise(true);
  constexpr int kAvatarSize = 26;
  button->setIcon(avatarIcon(kAvatarSize));
  button->setIconSize(QSize(kAvatarSize, kAvatarSize));
  button->setToolTip(QStringLiteral("Account menu"));
  button->setFixedHeight(kAvatarSize);
  button->setStyleSheet(QStringLiteral("QToolButton#top-bar-account { padding-top: 0px; padding-bottom: 0px; "
                                       "padding-left: 0px; border-radius: 13px; }"));
  QMenu* menu = addMenu(button);
  button->setProperty(kMenuArrow, true);
  const auto item = [this, menu](const QString& label, const QString& key) {
    QAction* action = menu->addAction(asWrittenOnButton(label));
    action->setData(key);
    connect(action, &QAction::triggered, this, [this, key] {
      // Logging out has a callback of its own and does not reach navigate; when that callback is
      // missing the item does nothing.
      if (key == QStringLiteral("logout")) {
        if (m_inputs.logOut) m_inputs.logOut();
      } else {
        chooseKey(key);
      }
    });
  };
  item(QStringLiteral("Settings"), QStringLiteral("settings"));
  item(QStringLiteral("Account & Cloud"), QStringLiteral("account-cloud"));
  item(QStringLiteral("Keyboard shortcuts"), QStringLiteral("keyboard-shortcuts"));
  item(QStringLiteral("About Zelk Talvenor"), QStringLiteral("about"));
  menu->addSeparator();
  item(QStringLiteral("Log out"), QStringLiteral("logout"));
  row->addSpacing(4);
  row->addWidget(button, 0, Qt::AlignVCenter);
}

// The common way out for destinations and menu items. Since the bar may be gone once the handler
// returns, nothing that touches a member belongs after the call. Without a handler the key is
// dropped.
void ZelkTopBar::chooseKey(const QString& key) {
  // The handler may replace this bar; it runs after the menu has closed.
  if (m_inputs.navigate) m_inputs.navigate(key);
}

// Compares the width between the insets with kFullLogoMinWidth; a width exactly at the limit still
// gets the full logo. The box is fixed to the width of the chosen form, so the narrow mark frees
// the difference for the strip. The cast relies on the constructor giving the box a
// QStackedLayout.
void ZelkTopBar::updateLogo() {
  const int available = width() - kLeftInset - kRightInset;
  m_fullLogo = available >= kFullLogoMinWidth;
  m_logoBox->setFixedWidth(m_fullLogo ? kFullLogoBoxWidth : kMarkLogoBoxWidth);
  static_cast<QStackedLayout*>(m_logoBox->layout())->setCurrentWidget(m_fullLogo ? m_fullLogoView : m_markLogoView);
}

void ZelkTopBar::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  updateLogo();
  updateBuildLabel();
}

// The build label gives way before the destinations do: the middle strip
// scrolls when it lacks room, and nothing shows that it does, so a cut
// "Projects" would read as the whole name.
void ZelkTopBar::updateBuildLabel() {
  if (m_strip == nullptr || m_strip->widget() == nullptr || m_build == nullptr) return;
  const int needed = m_strip->widget()->sizeHint().width();
  const int buildRoom = m_build->sizeHint().width();
  // The strip's width as it would be without the label, so the sum is the same whether the label
  // is shown or not. isVisibleTo also answers correctly before the bar itself is on screen, where
  // isVisible would be false.
  const int room = m_strip->width() + (m_build->isVisibleTo(this) ? buildRoom : 0);
  // With a strip of 300, a shown label of 60 and 320 needed, 360 - 60 is too little and the label
  // goes. The strip then grows to 360, and the next pass again finds 300, so the label does not
  // flicker.
  m_build->setVisible(room - buildRoom >= needed);
}

// The divider is painted after the frame, so the background does not cover it. In a bar 32 high it
// fills row 31, the pixel the layout's bottom margin leaves free.
void ZelkTopBar::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  painter.fillRect(QRect(0, height() - 1, width(), 1), ZelkThemeContext::palette().divider);
}

}  // namespace zelk
