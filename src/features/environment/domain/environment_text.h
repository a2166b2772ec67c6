#pragma once
// How the environment views write their values.
#include <QString>

namespace zelk {

// The text when it is not blank (shown untrimmed), else "—".
QString environmentOrDash(const QString& text);
// "goldenHour" → "Golden Hour", "heavy rain" → "Heavy Rain"; "—" for the
// empty text. Only a-z followed by A-Z splits, and only blanks separate
// words ("light_fog" → "Light_fog").
QString environmentHumanize(const QString& text);
// The shortest text that reads back as the same number, whole numbers with
// ".0" (0.35, 1.0, 12.5).
QString environmentDecimal(double value);
// The inspector's "Type": "Environment" for a blank or "custom" type, else
// the trimmed type with its first character raised.
QString environmentTypeLabel(const QString& type);

}  // namespace zelk
