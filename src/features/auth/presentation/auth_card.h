#pragma once
// The centred, scrolling card the register and forgot-password pages show.
#include <QWidget>

class QVBoxLayout;

namespace zelk {

// Lays out `page` as a scroll area with a card of at most `maximumWidth` in
// its centre, and returns the card's column layout.
QVBoxLayout* buildAuthCardPage(QWidget* page, int maximumWidth, const QString& cardName);

}  // namespace zelk
