#pragma once
// File names and paths inside wrapped text. A label breaks a line after any
// hyphen, so "project.db-wal" would read "project.db-" on one line and
// "wal" on the next; a name is kept whole and a path breaks only after its
// separators. The marks that keep it whole are invisible, and a label that
// shows them copies the text without them.
#include <QString>

class QLabel;

namespace zelk {

// `name` with a word joiner after each hyphen: no line break inside it but
// after a "/" (or "\").
QString unbrokenName(const QString& name);
// The text without those joiners, as the user would type it.
QString withoutJoiners(QString text);
// A selectable `label` copies its selection (by the copy keys or its menu)
// without the joiners.
void copyNamesAsWritten(QLabel* label);

}  // namespace zelk
