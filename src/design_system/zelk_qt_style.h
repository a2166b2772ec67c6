#pragma once
// How standard Qt widgets follow a Zelk theme: a QPalette and one
// application style sheet, both derived from the theme alone.
#include "design_system/zelk_text_theme.h"

#include <QFont>
#include <QPalette>
#include <QString>

class QWidget;

class QLineEdit;
class QVBoxLayout;

namespace zelk {

struct ZelkThemeData;

QPalette zelkQtPalette(const ZelkThemeData& theme);
// With `iconFolder`, check marks, radio dots and arrows are drawn from
// tinted icon files written there; without, Qt's own are kept.
QString zelkStyleSheet(const ZelkThemeData& theme, const QString& iconFolder = {});

// Gives a label one of the theme's text styles; it follows theme changes.
void setTextRole(QWidget* label, ZelkTextRole role);
// The theme's font of a text style, for painting; `base` gives the family.
QFont textRoleFont(ZelkTextRole role, const QFont& base);
// A caption in the label style above a line edit keyed `key` (its buddy and
// accessible name), both added to `column`; the line edit.
QLineEdit* addCaptionedField(QVBoxLayout* column, const QString& caption, const QString& key);
// Gives a label the look of the line that explains a text field below it:
// the theme's hint size and colour.
void setFieldHint(QWidget* label);
// Gives a push button a look: "filled" (the accent, for the primary action of
// a page or dialog) or "text" (no box, accent text); an empty variant is the
// neutral button.
void setButtonVariant(QWidget* button, const QString& variant);
// Gives a frame one of the theme's surfaces: "canvas", "panel", "surface",
// "surfaceAlt", "appBar" or "notice". A plain QWidget also needs
// Qt::WA_StyledBackground to paint it.
void setSurfaceRole(QWidget* frame, const QString& surface);

}  // namespace zelk
