/*
 * Quotes strings and puts lists in braces, so that an empty string or a comma inside an item shows
 * in the message.
 */
#include "support/qt_printers.h"

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

void PrintTo(const QByteArray& bytes, std::ostream* out) { *out << '"' << bytes.toStdString() << '"'; }

void PrintTo(const QStringList& list, std::ostream* out) {
  *out << '{';
  for (qsizetype i = 0; i < list.size(); ++i) *out << (i == 0 ? "" : ", ") << '"' << list[i].toStdString() << '"';
  *out << '}';
}
