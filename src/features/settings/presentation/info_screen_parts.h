#pragma once
// Pieces the fixed information screens share: the frame (an app bar over a
// scrollable column), text lines in a theme style and the inert card rows.
#include "design_system/zelk_text_theme.h"

#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace zelk {

// Gives `screen` an app bar titled `title` (none when empty) over a
// scrollable column, and returns the column's layout.
QVBoxLayout* buildInfoFrame(QWidget* screen, const QString& title);
QLabel* infoText(const QString& text, ZelkTextRole role, const QString& name = {});
// A card holding a row of icon, title and chevron that reacts to no tap.
QWidget* infoCardRow(const QString& icon, const QString& title, const QString& name = {});

}  // namespace zelk
