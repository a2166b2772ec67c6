#pragma once
// What the sign-in pages share: labels in a size and a palette colour that
// follow the theme, the outlined and text buttons, and the page backdrop.
#include <QColor>

class QLabel;
class QPainter;
class QPushButton;
class QRect;
class QString;
class QWidget;

namespace zelk {

struct ZelkPalette;

enum class AuthTextColor { primary, secondary, muted, danger };

// A label of `pixelSize` and `weight` whose colour follows the theme.
QLabel* authLabel(const QString& text, int pixelSize, int weight, AuthTextColor color, QWidget* parent = nullptr);
// Re-applies the colours of every such label under `root`.
void refreshAuthLabels(QWidget* root);

QPushButton* authOutlinedButton(const QString& text, QWidget* parent = nullptr);
QPushButton* authTextButton(const QString& text, QWidget* parent = nullptr);

// The page colour, and the auth background image under a veil of `veil` when
// the image is present.
void paintAuthBackdrop(QPainter& painter, const QRect& rect, const ZelkPalette& palette, bool wideDark);

}  // namespace zelk
