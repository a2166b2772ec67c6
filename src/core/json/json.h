#pragma once
// JSON as this program writes it: insertion-ordered objects, compact or
// two-space pretty text, doubles always with a fraction or exponent, and
// non-ASCII characters written as they are.
#include <QByteArray>
#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace zelk {

using Json = nlohmann::ordered_json;

// No whitespace at all.
std::string toCompactJson(const Json& value);
// Two-space indentation, ": " after keys, empty containers inline.
std::string toPrettyJson(const Json& value, bool finalNewline = false);

// Parses JSON text; throws FormatException with the parser's reason.
Json parseJson(const QByteArray& utf8);
Json parseJson(const std::string& utf8);

// A double as text: the shortest digits that read back to the same value,
// with ".0" on whole numbers and an exponent below 1e-6 and from 1e21
// ("200.0", "0.5", "1e+21", "1e-7", "NaN", "Infinity").
std::string formatDouble(double value);

inline std::string toStd(const QString& text) { return text.toStdString(); }
inline QString toQString(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace zelk
