/*
 * Cuts a name down to avatar initials and writes an avatar as JSON, with the kind fixed to
 * initials.
 */
#include "features/account/domain/profile_avatar.h"

#include <QTextBoundaryFinder>

#include <nlohmann/json.hpp>

namespace zelk {

QString toString(ProfileAvatarKind) { return QStringLiteral("ProfileAvatarKind.initials"); }

nlohmann::ordered_json ProfileAvatar::toJson() const {
  return nlohmann::ordered_json{{"kind", "initials"}, {"value", value.toStdString()}};
}

QString compactAvatarInitials(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("?");
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
  int kept = 0;
  qsizetype end = trimmed.size();
  // Counting grapheme boundaries keeps an accented letter or joined emoji whole. Text with one
  // grapheme never reaches two and is kept in full.
  while (graphemes.toNextBoundary() != -1) {
    if (++kept == 2) {
      end = graphemes.position();
      break;
    }
  }
  return trimmed.left(end).toUpper();
}

}  // namespace zelk
