/*
 * Builds the whole page once, in the constructor, from a fixed table of three permissions. Each
 * entry becomes a list row inside a card, ending in a label or a checkbox, and the finished column
 * is handed to modulePage as the last step. No signal is connected here, so toggling a switch
 * changes nothing but the switch.
 */
#include "features/marketplace/presentation/agent_permission_screen.h"

#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "features/studio/presentation/module_screen_kit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

AgentPermissionScreen::AgentPermissionScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("AgentPermissionScreen"));
  // scrollingColumn returns the scroll area and sets this pointer to the layout inside it, so it
  // has to run before the first addWidget.
  QVBoxLayout* column = nullptr;
  QScrollArea* body = scrollingColumn(&column);
  column->addWidget(paletteLabel(QStringLiteral("This agent requests the following permissions:"),
                                 ZelkTextRole::bodyLarge,
                                 [](const ZelkPalette& palette) { return palette.textSecondary; }));
  struct Permission {
    const char* title;
    const char* description;
    bool required;
  };
  // One flag picks both the lock icon and the trailing widget, which keeps them in agreement:
  // "Network" gets the closed lock and a label, "AI Provider" the open lock and a switch.
  for (const Permission& permission : {Permission{"File Access", "Read project files", true},
                                       Permission{"Network", "Access internet", true},
                                       Permission{"AI Provider", "Use AI provider credentials", false}}) {
    QWidget* trailing = nullptr;
    if (permission.required) {
      trailing = styledLabel(QStringLiteral("Required"), ZelkTextRole::labelLarge);
    } else {
      auto* toggle = new QCheckBox;
      toggle->setObjectName(QStringLiteral("permission-switch"));
      toggle->setAccessibleName(QString::fromUtf8(permission.title));
      toggle->setChecked(true);
      trailing = toggle;
    }
    QWidget* row = listRow(permission.required ? QStringLiteral("marketplace_lock")
                                               : QStringLiteral("marketplace_lock_open"),
                           [](const ZelkPalette& palette) { return palette.accent; },
                           QString::fromUtf8(permission.title), QString::fromUtf8(permission.description), trailing);
    QWidget* tile = surfaceCard(row, 4);
    // The name follows the title, as in "permission-File Access", so rewording a title also
    // renames its card.
    tile->setObjectName(QStringLiteral("permission-") + QString::fromUtf8(permission.title));
    column->addWidget(tile);
  }
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  auto* allow = new QPushButton(QStringLiteral("Allow All"));
  allow->setObjectName(QStringLiteral("permission-allow-all"));
  setButtonVariant(allow, QStringLiteral("filled"));
  auto* deny = new QPushButton(QStringLiteral("Deny Optional"));
  deny->setObjectName(QStringLiteral("permission-deny-optional"));
  for (QPushButton* button : {allow, deny}) {
    button->setEnabled(false);
    buttons->addWidget(button, 1);
  }
  column->addLayout(buttons);
  modulePage(QStringLiteral("Agent Permissions"), body, nullptr, this);
}

}  // namespace zelk
