#pragma once
// Lets GoogleTest print Qt strings as text instead of raw bytes in failure
// messages. Include it in a test that compares QString or QStringList values.
#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
