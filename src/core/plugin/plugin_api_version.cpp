/*
 * Converts "major.minor" text to a version and back; parse splits at the dot and lets parsePart
 * check each half before a version is built.
 */
#include "core/plugin/plugin_api_version.h"

#include "core/errors.h"

#include <QRegularExpression>
#include <QStringList>

namespace zelk {

namespace {

int parsePart(const QString& part) {
  // Anchored to the whole text: "$" alone would let a final line break in.
  static const QRegularExpression decimal(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
  bool ok = false;
  // ok stays false for text that fails the pattern, and toInt leaves it false for digits beyond
  // the int range, so "1a" and "99999999999" end in the same exception.
  const int value = decimal.match(part).hasMatch() ? part.toInt(&ok) : 0;
  if (!ok) throw FormatException(QStringLiteral("expected integer major.minor"));
  return value;
}

}  // namespace

PluginApiVersion PluginApiVersion::parse(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('.'));
  if (parts.size() != 2) throw FormatException(QStringLiteral("expected \"major.minor\""));
  const int majorPart = parsePart(parts[0]);
  const int minorPart = parsePart(parts[1]);
  return PluginApiVersion{majorPart, minorPart};
}

QString PluginApiVersion::toString() const {
  // The text is rebuilt from the numbers, so "+1.02" parses to 1 and 2 and comes back as "1.2".
  return QString::number(major) + QLatin1Char('.') + QString::number(minor);
}

}  // namespace zelk
