/*
 * Builds a project's card and wires its clicks. Cover and texts go into a ZelkCard that calls the
 * open action, while the menu button is a child of the cover outside any layout, so it is placed
 * by hand when the cover is resized. The menu entries carry their kind and icon name as data,
 * which restyle() reads to colour them again when the theme changes.
 */
#include "features/projects/presentation/project_card.h"

#include "design_system/zelk_card.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "features/projects/presentation/project_cover_view.h"
#include "shared/widgets/themed_label.h"

#include <QEvent>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

constexpr int kMenuButtonSize = 30;
constexpr int kMenuIconSize = 18;

}  // namespace

ProjectCard::ProjectCard(ProjectModel project, Actions actions, QWidget* parent)
    : QWidget(parent), m_project(std::move(project)), m_actions(std::move(actions)) {
  setObjectName(QStringLiteral("project-card-") + m_project.id());
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  m_cover = new ProjectCoverView(m_project);
  // The stretch of 1 gives the cover the height that the texts leave over.
  column->addWidget(m_cover, 1);

  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(kTextPadding, kTextPadding, kTextPadding, kTextPadding);
  texts->setSpacing(4);
  auto* name = new ThemedLabel(m_project.name(), 15, 600, primaryText);
  name->setObjectName(QStringLiteral("project-card-name"));
  name->setElided(true);
  texts->addWidget(name);
  const QString description =
      m_project.description().isEmpty() ? QStringLiteral("No description") : m_project.description();
  auto* about = new ThemedLabel(description, 13, 400, secondaryText);
  about->setObjectName(QStringLiteral("project-card-description"));
  about->setElided(true);
  texts->addWidget(about);
  auto* version = new ThemedLabel(QStringLiteral("Version ") + m_project.version(), 12, 400, mutedText);
  version->setObjectName(QStringLiteral("project-card-version"));
  version->setElided(true);
  texts->addWidget(version);
  column->addLayout(texts);

  // The click handler gets its own copies, so it does not reach back into the card. An empty open
  // action makes the click do nothing.
  const ProjectModel model = m_project;
  const Action open = m_actions.open;
  auto* card = new ZelkCard(content, QMargins(), [open, model] {
    if (open) open(model);
  });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card);

  m_menuButton = new QToolButton(m_cover);
  m_menuButton->setObjectName(QStringLiteral("project-actions-") + m_project.id());
  m_menuButton->setToolTip(QStringLiteral("Project actions for ") + m_project.name());
  m_menuButton->setFixedSize(kMenuButtonSize, kMenuButtonSize);
  m_menuButton->setPopupMode(QToolButton::InstantPopup);
  m_menuButton->setIconSize(QSize(kMenuIconSize, kMenuIconSize));
  m_menuButton->setCursor(Qt::PointingHandCursor);
  // setMenu() does not take ownership, so the button is made the menu's parent and deletes it.
  auto* menu = new QMenu(m_menuButton);
  menu->setObjectName(QStringLiteral("project-actions-menu"));
  const auto addEntry = [this, menu](const QString& text, const QString& value, const QString& icon,
                                     const Action& action) {
    // An entry whose action is empty is left out of the menu; this holds for all three calls
    // below.
    if (!action) return;
    QAction* entry = menu->addAction(text);
    entry->setData(value);
    // The icon's colour depends on the theme, so just the name is kept here and restyle() makes
    // the picture.
    entry->setProperty("zelkIcon", icon);
    connect(entry, &QAction::triggered, this, [action, model = m_project] { action(model); });
  };
  addEntry(QStringLiteral("Set cover…"), QStringLiteral("cover"), QStringLiteral("image_outlined"),
           m_actions.setCover);
  addEntry(QStringLiteral("Move Project…"), QStringLiteral("move"), QStringLiteral("drive_file_move_outlined"),
           m_actions.move);
  addEntry(QStringLiteral("Delete Project"), QStringLiteral("delete"), QStringLiteral("delete_outline"),
           m_actions.remove);
  m_menuButton->setMenu(menu);

  // The layout sizes the cover, not this class, so the filter is how the card learns of a new
  // width.
  m_cover->installEventFilter(this);
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, &ProjectCard::restyle);
  // restyle() walks the button's menu, so it has to come after setMenu().
  restyle();
}

void ProjectCard::restyle() {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  m_menuButton->setIcon(ZelkIcons::icon(QStringLiteral("more_vert"), palette.textPrimary, kMenuIconSize));
  // The two-string arg() fills %1 and %2 in one pass, and each later arg() takes the lowest number
  // left, so the calls must stay in the order of %3 and %4. Half of the button's 30 gives a radius
  // of 15, a full circle.
  m_menuButton->setStyleSheet(
      QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: %3px; }"
                     "QToolButton:hover { background: %4; }"
                     // The arrow of an instant popup would crowd the three dots.
                     "QToolButton::menu-indicator { image: none; width: 0px; }")
          .arg(withAlpha(palette.surface, 0.85).name(QColor::HexArgb), palette.border.name(QColor::HexArgb))
          .arg(kMenuButtonSize / 2)
          .arg(palette.surfaceRaised.name(QColor::HexArgb)));
  for (QAction* entry : m_menuButton->menu()->actions()) {
    // The value given to addEntry() marks the delete entry; changing it there alone loses the
    // danger colour.
    const bool danger = entry->data().toString() == QLatin1String("delete");
    entry->setIcon(ZelkIcons::icon(entry->property("zelkIcon").toString(),
                                   danger ? palette.danger : palette.textSecondary, kMenuIconSize));
  }
}

bool ProjectCard::eventFilter(QObject* watched, QEvent* event) {
  // The cover already has its new size when the filter sees the resize. The base call returns
  // false, so the cover still handles the event itself.
  if (watched == m_cover && event->type() == QEvent::Resize) placeMenuButton();
  return QWidget::eventFilter(watched, event);
}

void ProjectCard::placeMenuButton() {
  // In a cover 300 wide the button's left edge is at 300 - 6 - 30 = 264 and its top at 6.
  m_menuButton->move(m_cover->width() - kMenuInset - m_menuButton->width(), kMenuInset);
  m_menuButton->raise();
}

}  // namespace zelk
