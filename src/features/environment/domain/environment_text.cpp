/*
 * Turns stored environment values into display strings with functions that depend on their
 * argument alone and keep nothing between calls.
 */
#include "features/environment/domain/environment_text.h"

#include "core/json/json.h"

#include <QStringList>

namespace zelk {

namespace {

bool isLowerAscii(QChar c) { return c >= QLatin1Char('a') && c <= QLatin1Char('z'); }
bool isUpperAscii(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }

// left(1) and mid(1) of an empty text are empty, so no length check is needed.
QString raisedFirst(const QString& text) { return text.left(1).toUpper() + text.mid(1); }

}  // namespace

QString environmentOrDash(const QString& text) {
  return text.trimmed().isEmpty() ? QStringLiteral("\u2014") : text;
}

QString environmentHumanize(const QString& text) {
  if (text.isEmpty()) return QStringLiteral("\u2014");
  QString spaced;
  spaced.reserve(text.size() + 4);
  for (qsizetype i = 0; i < text.size(); ++i) {
    // In "goldenHour" the split comes at i = 6, where 'n' is followed by 'H'; raisedFirst() then
    // turns "golden Hour" into "Golden Hour".
    if (i > 0 && isLowerAscii(text[i - 1]) && isUpperAscii(text[i])) spaced += QLatin1Char(' ');
    spaced += text[i];
  }
  QStringList words;
  // Skipping empty pieces keeps doubled blanks from adding empty words.
  for (const QString& piece : spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts)) words << raisedFirst(piece);
  return words.join(QLatin1Char(' '));
}

QString environmentDecimal(double value) { return QString::fromStdString(formatDouble(value)); }

QString environmentTypeLabel(const QString& type) {
  const QString trimmed = type.trimmed();
  if (trimmed.isEmpty() || trimmed == QStringLiteral("custom")) return QStringLiteral("Environment");
  return raisedFirst(trimmed);
}

}  // namespace zelk
