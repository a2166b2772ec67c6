#pragma once
// The small pieces the bible page's cards and sections are built from: its
// labels, the titled card frame, note rows, chips and the bordered list tiles.
#include "shared/widgets/themed_label.h"

#include <QString>

class QLayout;
class QWidget;

namespace zelk {

class ZelkCard;
class ZelkIconView;

ThemedLabel* bibleText(const QString& value, int size, int weight, ThemedLabel::ColorRole color,
                       const QString& name = {});
// The frame of every card of the page: an optional small spaced title over
// the content.
ZelkCard* bibleCard(const QString& title, QWidget* content, const QString& name = {});
// One line of an icon-less row: a title and a muted subtitle.
QWidget* bibleNoteRow(const QString& title, const QString& subtitle, const QString& name);
QWidget* bibleChip(const QString& value, const QString& name);
// Hides and deletes the layout's widgets and drops its items.
void clearBibleLayout(QLayout* layout);
// A bordered tile of the factions and relationship lists.
QWidget* bibleTile(const QString& name);
// At most `lines` lines of wrapped text.
void capBibleLines(ThemedLabel* label, int lines);
// A tile's leading icon, in the accent.
ZelkIconView* bibleTileIcon(const QString& name);

}  // namespace zelk
