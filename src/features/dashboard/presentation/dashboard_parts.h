#pragma once
// The small pieces every dashboard card is made of, drawn in the current
// palette. The dashboard builds its cards afresh when the theme changes.
#include <QColor>
#include <QMargins>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QWidget;

namespace zelk {

class ElidedLabel;
class ZelkCard;

struct ZelkPalette;

const ZelkPalette& dashboardPalette();

// Wrapped text of a pixel size; `color` invalid keeps the primary text colour.
QLabel* dashboardText(const QString& text, int pixelSize, const QColor& color = {}, bool semiBold = false);
ElidedLabel* dashboardLine(const QString& text, int pixelSize, const QColor& color = {}, bool semiBold = false);
QLabel* dashboardIcon(const QString& name, int size, const QColor& color);
QPushButton* dashboardTextButton(const QString& label, std::function<void()> onPressed);
// An icon in the light accent colour, a gap of 8 and the title taking the
// free width; `trailing` (may be null) at the right.
QWidget* dashboardCardHeader(const QString& icon, const QString& title, QWidget* trailing = nullptr,
                             int titleSize = 18);
ZelkCard* dashboardCard(QWidget* content, const QString& key, QMargins padding = QMargins(16, 16, 16, 16));
// A box with rounded ends (or corners of `radius`), filled with `color` at
// `fill` and bordered with it at `border`.
QWidget* dashboardPill(QWidget* content, const QColor& color, double fill, double border, QMargins padding,
                       int radius = -1);
QWidget* dashboardBox(QWidget* content, const QColor& fill, const QColor& border, QMargins padding, int radius);
// A text button aligned right.
QWidget* dashboardLinkRow(const QString& label, std::function<void()> onPressed);

}  // namespace zelk
