/*
 * A tool button whose popup lists the layout presets, each with a delete button, above a row that
 * saves the current layout. It stores no presets for good: setPresets() hands it the list and the
 * active name, and choices go out through the callbacks in m_actions, any of which may be empty.
 * fillMenu() rebuilds all rows whenever the presets or the theme change.
 */
#include "features/workspace/presentation/layout_preset_menu.h"

#include "design_system/zelk_icons.h"
#include "design_system/zelk_theme_context.h"
#include "features/workspace/presentation/layout_menu_entry.h"
#include "features/workspace/presentation/save_layout_preset_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

namespace zelk {

LayoutPresetMenu::LayoutPresetMenu(Actions actions, const QString& key, QWidget* parent)
    : QToolButton(parent), m_actions(std::move(actions)), m_menu(new QMenu(this)) {
  setObjectName(key);
  setAutoRaise(true);
  setToolTip(QStringLiteral("Layout presets"));
  setIconSize(QSize(16, 16));
  // The rows hold icons drawn in palette colours, so a new theme means refilling the menu as well
  // as tinting the button. The first call fills it before any presets arrive, with just the
  // separator and the save row.
  const auto tint = [this] {
    setIcon(
        ZelkIcons::icon(QStringLiteral("dashboard_customize_outlined"), ZelkThemeContext::palette().textSecondary, 16));
    fillMenu();
  };
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, tint);
  m_menu->setObjectName(key + QStringLiteral("-popup"));
  m_menu->setMinimumWidth(220);
  setMenu(m_menu);
  setPopupMode(QToolButton::InstantPopup);
  tint();
}

void LayoutPresetMenu::setPresets(std::vector<LayoutPreset> presets, std::optional<QString> activeName) {
  m_presets = std::move(presets);
  m_activeName = std::move(activeName);
  fillMenu();
}

void LayoutPresetMenu::openMenu() {
  // The popup is placed at the button's lower left corner, which means nothing while the button is
  // hidden.
  if (!isVisible()) return;
  m_menu->popup(mapToGlobal(QPoint(0, height())));
}

void LayoutPresetMenu::openSavePrompt() {
  auto* dialog = new SaveLayoutPresetDialog(window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<LayoutPresetMenu> self(this);
  // open() returns at once, so the name is read when the dialog is accepted. An empty name saves
  // nothing.
  connect(dialog, &QDialog::accepted, this, [self, dialog] {
    const QString name = dialog->name();
    if (self && !name.isEmpty() && self->m_actions.save) self->m_actions.save(name);
  });
  dialog->open();
}

void LayoutPresetMenu::fillMenu() {
  // Clearing also deletes the old rows, since the menu owns their actions.
  m_menu->clear();
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QPointer<LayoutPresetMenu> self(this);
  for (const LayoutPreset& preset : m_presets) {
    const QString name = preset.name;
    // Each entry applies its own preset, whatever its name.
    LayoutMenuEntry* row =
        LayoutMenuEntry::add(m_menu, QStringLiteral("layout-preset-") + name, name, kEntryHeight, [self, name] {
          if (self && self->m_actions.apply) self->m_actions.apply(name);
        });
    auto* label = new QLabel(name, row);
    // With the Ignored policy a long name does not widen the menu; the label takes the width the
    // other parts leave.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->row()->addWidget(label, 1);
    // Without an active name the optional equals no preset name, so no row is checked.
    const bool active = m_activeName == name;
    row->setProperty("checked", active);
    if (active) {
      auto* check = new QLabel(row);
      check->setObjectName(QStringLiteral("layout-preset-check"));
      check->setPixmap(ZelkIcons::pixmap(ZelkIcons::kCheck, 16, palette.accent, devicePixelRatioF()));
      row->row()->addSpacing(8);
      row->row()->addWidget(check);
    }
    auto* remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("delete-preset-") + name);
    remove->setAutoRaise(true);
    remove->setIconSize(QSize(14, 14));
    remove->setFixedSize(22, 22);
    remove->setIcon(ZelkIcons::icon(QStringLiteral("layout_close"), palette.textSecondary, 14));
    remove->setToolTip(QStringLiteral("Delete ") + name);
    QPointer<QMenu> menu(m_menu);
    // The button takes the click itself, so the row's choose() does not run: the preset is not
    // applied, and the menu has to be closed here.
    connect(remove, &QToolButton::clicked, this, [self, menu, name] {
      if (menu) menu->close();
      if (self && self->m_actions.remove) self->m_actions.remove(name);
    });
    row->row()->addSpacing(4);
    row->row()->addWidget(remove);
  }
  m_menu->addSeparator();
  LayoutMenuEntry* save = LayoutMenuEntry::add(m_menu, QStringLiteral("layout-preset-save"),
                                               QStringLiteral("Save current layout"), kEntryHeight, [self] {
                                                 if (self) self->openSavePrompt();
                                               });
  save->row()->addWidget(new QLabel(QStringLiteral("Save current layout"), save), 1);
}

}  // namespace zelk
