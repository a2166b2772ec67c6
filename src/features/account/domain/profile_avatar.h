#pragma once
// The picture of a profile; the only kind in use is initials.
#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace zelk {

enum class ProfileAvatarKind { initials };

// "ProfileAvatarKind.initials".
QString toString(ProfileAvatarKind kind);

struct ProfileAvatar {
  ProfileAvatarKind kind = ProfileAvatarKind::initials;
  QString value;

  // {"kind":"initials","value":…}
  nlohmann::ordered_json toJson() const;
  bool operator==(const ProfileAvatar&) const = default;
};

// Blank becomes "?", more than two characters keep the first two (a
// surrogate pair counts as one), upper-cased.
QString compactAvatarInitials(const QString& text);

}  // namespace zelk
