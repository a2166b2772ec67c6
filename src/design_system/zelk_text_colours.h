#pragma once
// Text colours beyond the palette's text roles: the status colours as text,
// and texts that buttons, actions and menus show as written.
#include <QColor>
#include <QString>

namespace zelk {

struct ZelkPalette;

// `colour` as text: itself where it reads at 4.5:1 on every text surface,
// else the nearest tone of its hue that does (darker on light surfaces,
// lighter on dark ones).
QColor readableText(const ZelkPalette& palette, const QColor& colour);
// The status colours as text; the plain roles are for dots, bars and fills.
QColor successText(const ZelkPalette& palette);
QColor warningText(const ZelkPalette& palette);
QColor dangerText(const ZelkPalette& palette);
QColor infoText(const ZelkPalette& palette);

// The opaque colour `top` gives where it is drawn over `ground` at its own
// opacity.
QColor blendOver(const QColor& top, const QColor& ground);

// A chip, pill, banner or checked segment in `colour`: its fill, a tint of
// `colour` at `opacity` over whatever surface it stands on, and the tone of
// `colour` its text takes to read at 4.5:1 on that fill over any text
// surface (the status and accent text tones alone fall short on their own
// tints).
struct ZelkTint {
  QColor fill;
  QColor text;
};
ZelkTint tintOf(const ZelkPalette& palette, const QColor& colour, double opacity);

// A text for a button, action, tab or menu shown as written: Qt takes "&" as
// the shortcut mark, so each one is doubled.
QString asWrittenOnButton(const QString& text);

}  // namespace zelk
