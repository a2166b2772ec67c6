/*
 * Shows one Content value as a fixed-height row of widgets that are created once and then only
 * shown, hidden or given new text. present() is the single way in: it drops a repeated value,
 * stores a new one in m_content and derives each widget's state from it. The star is the
 * exception, being made by the caller's factory and replaced when the character id changes. The
 * delete button reads m_content at the moment of the click, so it acts on what was presented last.
 */
#include "features/workspace/presentation/workspace_header.h"

#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace zelk {

// A name that is not in the table comes back unchanged, so an icon whose name is the same in both
// sets needs no entry.
QString workspaceHeaderIcon(const QString& materialName) {
  static const QHash<QString, QString> files{
      {QStringLiteral("auto_stories_outlined"), QStringLiteral("workspace_auto_stories")},
      {QStringLiteral("place_outlined"), QStringLiteral("workspace_place")},
      {QStringLiteral("checkroom_outlined"), QStringLiteral("dashboard_checkroom")},
      {QStringLiteral("auto_fix_high_outlined"), QStringLiteral("auto_fix")},
      {QStringLiteral("shield_outlined"), QStringLiteral("shield")},
      {QStringLiteral("watch_outlined"), QStringLiteral("workspace_watch")},
  };
  return files.value(materialName, materialName);
}

WorkspaceHeader::WorkspaceHeader(std::function<QWidget*(const QString&)> favorite,
                                 std::function<void(const QString&)> remove, QWidget* parent)
    : QWidget(parent),
      m_favorite(std::move(favorite)),
      m_remove(std::move(remove)),
      m_icon(new ZelkIconView({}, 20, [](const ZelkPalette& palette) { return palette.accent; }, this)),
      m_title(new QLabel(this)),
      m_chevron(new ZelkIconView(QStringLiteral("chevron_right"), 18,
                                 [](const ZelkPalette& palette) { return palette.textMuted; }, this)),
      m_characterName(new QLabel(this)),
      m_projectName(new QLabel(this)),
      m_row(new QHBoxLayout(this)),
      m_delete(new QToolButton(this)) {
  setObjectName(QStringLiteral("workspace-header"));
  setFixedHeight(kHeight);
  m_icon->setObjectName(QStringLiteral("workspace-header-icon"));
  m_title->setObjectName(QStringLiteral("workspace-header-title"));
  setTextRole(m_title, ZelkTextRole::titleMedium);
  m_characterName->setObjectName(QStringLiteral("workspace-header-character"));
  setTextRole(m_characterName, ZelkTextRole::titleMedium);
  m_projectName->setObjectName(QStringLiteral("workspace-header-project"));
  setFieldHint(m_projectName);
  m_delete->setObjectName(QStringLiteral("workspace-header-delete"));
  m_delete->setToolTip(QStringLiteral("Delete"));
  m_delete->setAccessibleName(QStringLiteral("Delete"));
  m_row->setContentsMargins(16, 0, 12, 0);
  m_row->setSpacing(8);
  m_row->addWidget(m_icon);
  m_row->addWidget(m_title);
  m_row->addWidget(m_chevron);
  m_row->addWidget(m_characterName);
  m_row->addSpacing(4);
  m_row->addWidget(m_projectName);
  m_row->addStretch(1);
  m_row->addWidget(m_delete);
  connect(m_delete, &QToolButton::clicked, this, [this] {
    // The id is looked up on each click rather than captured, so the connection stays right after
    // present() moves to another character. Without an id or a callback the click does nothing.
    if (m_content.characterId && m_remove) m_remove(*m_content.characterId);
  });
  const auto tint = [this] {
    m_delete->setIcon(ZelkIcons::icon(QStringLiteral("delete_outline"), ZelkThemeContext::palette().textSecondary, 20));
    update();
  };
  tint();
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, tint);
  // Puts the widgets into a state that fits the empty default content. The call gets past the
  // equality check only because m_presented is still false.
  present(m_content);
}

void WorkspaceHeader::present(const Content& content) {
  if (m_presented && content == m_content) return;
  // A star belongs to one character id. When the same id comes again with its name now loaded, the
  // existing star stays and keeps whatever state it holds.
  const bool newStar = !m_presented || content.characterId != m_content.characterId;
  m_presented = true;
  m_content = content;
  const bool character = content.kind == WorkspaceKind::character;
  m_icon->setIconName(workspaceHeaderIcon(content.icon));
  m_title->setText(character ? QStringLiteral("Character") : content.title);
  m_chevron->setVisible(character && content.characterName.has_value());
  m_characterName->setVisible(character && content.characterName.has_value());
  m_characterName->setText(content.characterName.value_or(QString()));
  const QString project = content.projectName.value_or(QString()).trimmed();
  m_projectName->setVisible(!character && !project.isEmpty());
  m_projectName->setText(project);
  if (newStar) {
    if (m_star != nullptr) {
      m_star->hide();
      // The old star is hidden at once but deleted from the event loop, so a change set off by the
      // star's own signal does not destroy it while its handler is running.
      m_star->deleteLater();
    }
    m_star = nullptr;
    if (character && content.characterId && m_favorite) m_star = m_favorite(*content.characterId);
    if (m_star != nullptr) {
      m_star->setParent(this);
      m_star->setObjectName(QStringLiteral("workspace-header-favorite"));
      // Inserting at the delete button's index puts the star right before it and after the
      // stretch, so both stay at the right edge.
      m_row->insertWidget(m_row->indexOf(m_delete), m_star);
    }
  }
  m_delete->setVisible(character);
  // The button can be visible yet disabled: a character whose name has not loaded, or whose
  // project is not open, shows it greyed out.
  m_delete->setEnabled(character && content.characterName.has_value() && content.projectOpen);
}

void WorkspaceHeader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A one-pixel line along the bottom edge, in the palette read at paint time; the update() in the
  // theme handler is what brings it up to date.
  painter.fillRect(QRect(0, height() - 1, width(), 1), ZelkThemeContext::palette().border);
}

}  // namespace zelk
