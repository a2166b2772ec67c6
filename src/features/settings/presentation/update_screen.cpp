/*
 * Fills the shared info frame with a fixed notice: a headline, a size row, a bulleted list and two
 * buttons. Everything is built once in the constructor from literals and appended in reading
 * order, with no signal connected and no pointer kept.
 */
#include "features/settings/presentation/update_screen.h"

#include "design_system/zelk_qt_style.h"
#include "features/settings/presentation/info_screen_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

UpdateScreen::UpdateScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("UpdateScreen"));
  QVBoxLayout* column = buildInfoFrame(this, QStringLiteral("Update"));
  column->addWidget(infoText(QStringLiteral("Zelk Talvenor 1.0.1 available."), ZelkTextRole::titleLarge));
  auto* info = new QHBoxLayout;
  info->setSpacing(0);
  QLabel* label = infoText(QStringLiteral("Download"), ZelkTextRole::bodyMedium);
  // With no spacing in the row, the fixed width makes the size start exactly 100 pixels from the
  // row's left edge.
  label->setFixedWidth(100);
  info->addWidget(label);
  info->addWidget(infoText(QStringLiteral("124 MB"), ZelkTextRole::bodyLarge, QStringLiteral("update-size")), 1);
  column->addLayout(info);
  column->addWidget(infoText(QStringLiteral("Includes:"), ZelkTextRole::bodyLarge));
  for (const char* item : {"Crash fixes", "Timeline performance improvements"}) {
    column->addWidget(infoText(QStringLiteral("• ") + QString::fromUtf8(item), ZelkTextRole::bodyMedium));
  }
  column->addSpacing(8);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(16);
  auto* later = new QPushButton(QStringLiteral("Later"));
  later->setObjectName(QStringLiteral("update-later"));
  auto* download = new QPushButton(QStringLiteral("Download"));
  download->setObjectName(QStringLiteral("update-download"));
  setButtonVariant(download, QStringLiteral("filled"));
  for (QPushButton* button : {later, download}) {
    // Disabled buttons take neither clicks nor keyboard focus.
    button->setEnabled(false);
    // Equal stretch shares the width evenly where the labels allow it: a row of 416 leaves (416 -
    // 16) / 2 = 200 for each button.
    buttons->addWidget(button, 1);
  }
  column->addLayout(buttons);
  column->addStretch();
}

}  // namespace zelk
