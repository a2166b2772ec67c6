#pragma once
// The small pieces the centre pane's own views are made of: a centred icon,
// title and hint, and the outlined button.
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QWidget;

namespace zelk {

// An icon of the app's set in the accent colour.
QWidget* centreIcon(const QString& icon, int size, QWidget* parent);
// Centred, in the theme's large title style.
QLabel* centreTitle(const QString& text, const QString& objectName, QWidget* parent);
// Centred, muted and wrapped.
QLabel* centreHint(const QString& text, QWidget* parent);
// The neutral, bordered button with an icon in the primary text colour that
// follows the theme.
QPushButton* outlinedButton(const QString& text, const QString& icon, const QString& objectName,
                            std::function<void()> onPressed, QWidget* parent);

}  // namespace zelk
